#pragma once

#include <QDialog>

class TFM_SUPPORT_MAIN;

// The support screen's window: the support text and one button per remote-help tool.
class TFM_SUPPORT_MAIN_View : public QDialog {
    Q_OBJECT
public:
    explicit TFM_SUPPORT_MAIN_View(TFM_SUPPORT_MAIN& controller, QWidget* parent = nullptr);
};

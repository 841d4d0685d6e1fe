/*
 * Builds the support dialog from the controller: a wrapped label with the help text, one touch
 * button per tool and a close button. Each tool button calls start_tool with its list index. The
 * controller is captured by reference, so it must outlive the dialog.
 */
#include "app/tfm_support_main_view.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/tfm_support_main.h"
#include "ui/touch_style_view.h"

TFM_SUPPORT_MAIN_View::TFM_SUPPORT_MAIN_View(TFM_SUPPORT_MAIN& controller, QWidget* parent)
    : QDialog(parent) {
    setObjectName("TFM_SUPPORT_MAIN");
    setWindowTitle(TFM_SUPPORT_MAIN::kCaption);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(controller.help_text(), this);
    text->setObjectName("lbl_help");
    text->setWordWrap(true);
    text->setFont(touch_font(14));
    layout->addWidget(text);
    for (int i = 0; i < TFM_SUPPORT_MAIN::tools().size(); ++i) {
        QPushButton* button = touch_button(TFM_SUPPORT_MAIN::tools()[i].caption, this);
        // The object name carries the index, for example btn_tool_2 for the third tool, so each
        // button can be found by name.
        button->setObjectName("btn_tool_" + QString::number(i));
        connect(button, &QPushButton::clicked, this, [&controller, i] { controller.start_tool(i); });
        layout->addWidget(button);
    }
    QPushButton* close = touch_button("Закрыть", this);
    close->setObjectName("btn_close");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close);
    setMinimumWidth(520);
}

#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// Values of the code pad's keys: digits insert themselves, the others act on the code field.
namespace code_pad_key {
constexpr int dot = 12;
constexpr int backspace = -1;
constexpr int clear = -2;
constexpr int confirm = 13;
}  // namespace code_pad_key

struct pad_key {
    int value = 0;
    QString caption;
    QRect rect;  // inside the pad
};

struct code_pad_geometry {
    QRect pad;     // on the screen
    QRect prompt;  // inside the pad
    QRect edit;    // inside the pad
    QList<pad_key> keys;
    QPoint role_panel;  // top-left of the role panel on the screen
};

constexpr int kCodePadSize = 390;
constexpr int kRolePanelTop = 80;

// The pad centred on the screen, the prompt and the field at its top and five rows of keys below:
// 7 8 9 / 4 5 6 / 1 2 3 / back-space 0 . / clear, "Подтвердить" across two columns.
code_pad_geometry layout_code_pad(QSize screen, int prompt_height, int edit_height, QSize role_panel);

// Applies one key to the code field; true for "Подтвердить".
bool apply_code_pad_key(QString& field, int key);

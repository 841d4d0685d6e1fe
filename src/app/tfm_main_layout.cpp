/*
 * Places the code pad and its keys for a given screen size, and turns a pad key's value into an
 * edit of the code field. The keys come out row by row, left to right, so callers can pair them
 * with their buttons by index.
 */
#include "app/tfm_main_layout.h"

code_pad_geometry layout_code_pad(QSize screen, int prompt_height, int edit_height, QSize role_panel) {
    code_pad_geometry g;
    g.pad = QRect((screen.width() - kCodePadSize) / 2, (screen.height() - kCodePadSize) / 2, kCodePadSize,
                  kCodePadSize);
    g.prompt = QRect(0, 0, kCodePadSize, prompt_height);
    g.edit = QRect(0, prompt_height, kCodePadSize, edit_height);

    const int key_w = kCodePadSize / 3 - 2;
    // Five equal rows share what the prompt and the field leave, less one pixel for each gap. With
    // heights 60 and 50 that is (390 - 60 - 50 - 5) / 5 = 55 high, and each key is 390 / 3 - 2 =
    // 128 wide.
    const int key_h = (kCodePadSize - prompt_height - edit_height - 5) / 5;
    const int keys_top = prompt_height + edit_height + 1;
    // A key spanning two columns also covers the gap between them: "Подтвердить" at column 1
    // starts at x = 2 + 129 = 131 and is 128 * 2 + 1 = 257 wide.
    auto at = [&](int row, int column, int columns_spanned) {
        return QRect(2 + column * (key_w + 1), keys_top + row * (key_h + 1),
                     key_w * columns_spanned + (columns_spanned - 1), key_h);
    };
    const int digits[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const int digit = digits[row][column];
            g.keys.append({digit, QString::number(digit), at(row, column, 1)});
        }
    }
    g.keys.append({code_pad_key::backspace, QStringLiteral("←"), at(3, 0, 1)});
    g.keys.append({0, QStringLiteral("0"), at(3, 1, 1)});
    g.keys.append({code_pad_key::dot, QStringLiteral("."), at(3, 2, 1)});
    g.keys.append({code_pad_key::clear, QStringLiteral("C"), at(4, 0, 1)});
    g.keys.append({code_pad_key::confirm, QStringLiteral("Подтвердить"), at(4, 1, 2)});

    g.role_panel = QPoint((screen.width() - role_panel.width()) / 2, kRolePanelTop);
    return g;
}

bool apply_code_pad_key(QString& field, int key) {
    if (key >= 0 && key <= 9) {
        field += QString::number(key);
    } else if (key == code_pad_key::dot) {
        field += '.';
    } else if (key == code_pad_key::backspace) {
        field.chop(1);
    } else if (key == code_pad_key::clear) {
        field.clear();
    }
    // Confirm leaves the field as it is, and a value not listed changes nothing and returns false.
    return key == code_pad_key::confirm;
}

/*
 * Keeps the process-wide OperatorRights in a function-local static that starts as a refusing
 * instance, and forwards the free check functions to whatever is installed.
 */
#include "sales/pricing_rights.h"

namespace {
class RefusingRights : public OperatorRights {
public:
    bool check_right(const QString&, const QString&, const QString&) override { return false; }
    bool get_pwd_result(const QString&, const QString&) override { return false; }
};

RefusingRights& refusing() {
    static RefusingRights rights;
    return rights;
}

// Returns the pointer by reference so that install_operator_rights can replace it. The pointer is
// never null, and the installed object is not deleted here.
OperatorRights*& installed() {
    static OperatorRights* rights = &refusing();
    return rights;
}
}  // namespace

void install_operator_rights(OperatorRights* rights) {
    installed() = rights ? rights : &refusing();
}

OperatorRights& operator_rights() {
    return *installed();
}

bool check_right(const QString& right, const QString& password_name, const QString& title) {
    return operator_rights().check_right(right, password_name, title);
}

bool get_pwd_result(const QString& password_name, const QString& title) {
    return operator_rights().get_pwd_result(password_name, title);
}

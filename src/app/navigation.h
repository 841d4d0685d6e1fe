#pragma once

#include <QString>
#include <functional>
#include <map>

// Opening another screen and waiting for its result goes through this one interface, so a controller
// test can say "the role screen opened and closed" without widgets. Each working screen registers how it
// is opened under its role code when it exists; a role without a screen opens nothing.
class Navigation {
public:
    virtual ~Navigation() = default;
    // Shows the working screen of the role and returns when it has a result ("closed" when it was hidden
    // without one); empty when no screen is registered for the role.
    virtual QString show_working_screen(int interface_code) = 0;
};

// The registry the program uses: role code -> how its screen is opened.
class ScreenRegistry : public Navigation {
public:
    using opener = std::function<QString()>;
    void register_role_screen(int interface_code, opener open) { screens_[interface_code] = std::move(open); }
    bool has_screen(int interface_code) const { return screens_.count(interface_code) != 0; }
    QString show_working_screen(int interface_code) override {
        const auto found = screens_.find(interface_code);
        return found == screens_.end() ? QString() : found->second();
    }

private:
    std::map<int, opener> screens_;
};

void install_navigation(Navigation* navigation);
// The installed navigation, or an empty registry when none is installed.
Navigation& navigation();

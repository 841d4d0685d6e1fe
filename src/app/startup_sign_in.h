#pragma once

#include <QString>
#include <functional>

class TDM_BASE;
class TDM_HTTP;
class TFM_LOGO;

// The two ways the workplace signs in to the cloud; the login dialog and the start-up use them.
class CloudSignIn {
public:
    virtual ~CloudSignIn() = default;
    virtual bool try_cookies() = 0;
    // `login` is "workplace.account"; `response` gets the cloud's answer text.
    virtual bool try_login(const QString& login, const QString& password, bool remember,
                           QString& response) = 0;
};

class HttpSignIn : public CloudSignIn {
public:
    HttpSignIn(TDM_HTTP& http, TDM_BASE& base) : http_(http), base_(base) {}
    bool try_cookies() override;
    bool try_login(const QString& login, const QString& password, bool remember, QString& response) override;

private:
    TDM_HTTP& http_;
    TDM_BASE& base_;
};

// Shows the login dialog modally; true when it closed signed in.
using login_dialog_runner = std::function<bool()>;

// The remembered session first, then the remembered login; when both fail and `interactive`, the
// cloud's message and then the login dialog.
bool workplace_sign_in(CloudSignIn& cloud, bool interactive, TFM_LOGO* logo,
                       const login_dialog_runner& dialog);

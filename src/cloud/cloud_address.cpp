/*
 * Works out which cloud server the workplace talks to. from_deployment reads the server list from
 * the deployment file, and choose_cloud_address picks one of those servers from the per-workplace
 * settings. apply_cloud_address joins the two and copies the result into app_state.
 */
#include "cloud/cloud_address.h"

#include <QDir>
#include <QFileInfo>

#include "data/deployment.h"
#include "data/settings_store.h"

namespace {
QString with_tls_scheme(const QString& base) {
    static const QString plain = QStringLiteral("http://");
    return base.startsWith(plain) ? "https://" + base.mid(plain.size()) : base;
}

// A relative ca_file is resolved from the deployment file's folder, not the working directory;
// "ca/roots.pem" next to "/opt/w/deploy.ini" becomes "/opt/w/ca/roots.pem".
QString resolved_ca_file(const Deployment& values) {
    const QString file = values.value("cloud/ca_file");
    if (file.isEmpty() || QFileInfo(file).isAbsolute()) {
        return file;
    }
    return QDir::cleanPath(QFileInfo(values.path()).absoluteDir().filePath(file));
}
}  // namespace

cloud_servers cloud_servers::from_deployment(const Deployment& values) {
    cloud_servers servers;
    servers.default_base = values.value("cloud/default_base");
    servers.default_suffix = values.value("cloud/default_suffix");
    servers.ru_base = values.value("cloud/ru_base");
    servers.develop_base = values.value("cloud/develop_base");
    servers.develop_suffix = values.value("cloud/develop_suffix");
    servers.prebeta_url = values.value("cloud/prebeta_url");
    servers.ca_file = resolved_ca_file(values);
    return servers;
}

cloud_address choose_cloud_address(const cloud_choice& choice, const cloud_servers& servers) {
    cloud_address address;
    // Only the exact text "0" turns HTTPS on, so an empty NoUseHTTPS leaves it off; likewise only
    // "1" turns pre-release on.
    address.use_https = choice.no_use_https == "0";
    address.prebeta = choice.pre_betta == "1";
    address.base = choice.cluster == "ru" ? servers.ru_base : servers.default_base;
    address.suffix = servers.default_suffix;
    // The scheme is changed before the developer and proxy branches, and those branches replace
    // the base entirely.
    if (address.use_https) {
        address.base = with_tls_scheme(address.base);
    }
    if (!choice.develop_url.isEmpty()) {
        address.base = servers.develop_base;
        address.suffix = servers.develop_suffix;
        address.use_https = false;
    }
    if (!choice.proxy_url.isEmpty()) {
        address.base = choice.proxy_url.left(qMax<qsizetype>(0, choice.proxy_url.size() - 3));
        address.suffix = choice.proxy_url.right(3);
        address.use_https = choice.proxy_url.contains("https");
    }
    // The pre-release address is complete with its port: appending a suffix would spoil it. Its own
    // scheme says whether the link is encrypted.
    if (address.prebeta) {
        address.base = servers.prebeta_url;
        address.suffix.clear();
        address.use_https = servers.prebeta_url.startsWith("https://");
    }
    return address;
}

void apply_cloud_address(app_state& state) {
    cloud_choice choice;
    choice.no_use_https = read_setting("NoUseHTTPS");
    choice.pre_betta = read_setting("PreBetta");
    choice.cluster = read_setting("cluster", QString());
    // An empty cluster is stored as "kz", so later reads see the same value; any value other than
    // "ru" selects the default base.
    if (choice.cluster.isEmpty()) {
        choice.cluster = "kz";
        write_setting("cluster", choice.cluster);
    }
    choice.develop_url = read_setting("develop_url");
    choice.proxy_url = read_setting("proxy_url");
    const cloud_address address = choose_cloud_address(choice, cloud_servers::from_deployment(deployment()));
    state.use_https = address.use_https;
    state.prebeta = address.prebeta;
    state.cloud_base = address.base;
    state.cloud_suffix = address.suffix;
}

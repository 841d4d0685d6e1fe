#pragma once

#include <QString>

#include "data/app_state.h"

class Deployment;

// The cloud servers of this installation, from the deployment file's [cloud] group. Each server is a
// base (scheme and host) and a suffix (the last part of the host, and the port where it has one).
struct cloud_servers {
    QString default_base;
    QString default_suffix;
    QString ru_base;
    QString develop_base;
    QString develop_suffix;
    QString prebeta_url;  // complete address with its port
    QString
        ca_file;  // trusted roots for TLS, resolved against the deployment file's folder; empty: the system's

    static cloud_servers from_deployment(const Deployment& values);
};

// The per-workstation settings that choose among them.
struct cloud_choice {
    QString no_use_https;  // "NoUseHTTPS"
    QString cluster;       // "cluster"
    QString develop_url;   // "develop_url"
    QString proxy_url;     // "proxy_url"
    QString pre_betta;     // "PreBetta"
};

struct cloud_address {
    QString base;
    QString suffix;
    bool use_https = true;
    bool prebeta = false;
    QString url() const { return base + suffix; }
};

// Later choices win: region, then the developer server, then a proxy address, then the pre-release
// server.
cloud_address choose_cloud_address(const cloud_choice& choice, const cloud_servers& servers);

// Reads the choice from the settings (writing "cluster" = "kz" when it is empty) and the servers from
// the deployment, and fills use_https, prebeta, cloud_base and cloud_suffix.
void apply_cloud_address(app_state& state);

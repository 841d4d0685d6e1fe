#pragma once

#include <QString>
#include <QStringList>

// Every per-workstation setting the terminal reads, with its documented default. Defaults that are
// deployment values ("base_user_pass", "settings_pwd") are taken from the deployment file.
QString catalog_default(const QString& name);
bool is_catalogued_setting(const QString& name);
QStringList catalogued_settings();

#pragma once

#include <QString>

// A reply as the diagnostic list may show it: the card-terminal token of the connection check
// record and the values of JSON members named like a token, password, secret or cookie are replaced by
// "***". Anyone at the terminal can open the list, so bearer secrets never reach it.
QString reply_for_log(const QString& reply);

// A fiscal device's reply as the diagnostic list may show it: a whole number of 1 or more from its
// "/api" path is the device's new access key and is replaced by "***".
QString device_reply_for_log(const QString& path, const QString& reply);

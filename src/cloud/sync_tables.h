#pragma once

#include <QStringList>

// The tables named in the change request, in the order the cloud expects them. The first
// synchronisation of an installation leaves out clients, chat, client sums and pictures so that a new
// terminal becomes usable quickly.
const QStringList& first_sync_tables();  // iteration 0
const QStringList& sync_tables();        // iterations 1 and 2

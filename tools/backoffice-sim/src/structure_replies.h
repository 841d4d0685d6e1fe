#pragma once

#include <QString>

#include "schema_scripts.h"

// Replies of the structure and change-script requests.
//
// Structure versions: table block i of a dialect's script file (counted from 1, in file order) is
// structure version i, and the whole file is version N = the number of blocks. A terminal at version v
// gets one line "i;<script>" for every block i > v (the block's statements joined by ";"), then the
// closing line "N;<change-script version>", which is never run; at v >= N it gets "empty". Tables are
// therefore only ever appended to the files; a changed column needs a change script.
//
// Lines end in "\r\n"; the last line has no line break after it.
QString structure_reply(const SchemaScripts& scripts, const QString& terminal_version, int change_version);

// Change scripts: none yet, so every version is current. Their version is the one the closing line
// of the structure reply names.
inline constexpr int current_change_version = 0;
QString change_scripts_reply(const QString& terminal_version);

// The script text of one table block: its statements joined by ";" on one line.
QString block_script(const table_script& block);

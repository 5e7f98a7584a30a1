#pragma once

#include "rules/StringTable.h"

#include <QString>

// A text of the string table, as the widgets show it.
inline QString UiText(int id)
{
    return QString::fromUtf8(LoadStr(id));
}

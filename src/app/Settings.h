#pragma once

#include "control/EngineSettings.h"

#include <QString>

// Reads section "engine" of the settings file (an INI file, UTF-8); missing
// keys, and a missing file, keep the defaults.
TEngineSettings ReadEngineSettings(const QString& iniFile);

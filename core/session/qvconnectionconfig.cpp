#include "core/session/qvconnectionconfig.h"

TQVConnectionConfig& TQVConnectionConfig::GetInstance()
{
    static TQVConnectionConfig* instance = new TQVConnectionConfig(); // lives to the end of the process
    return *instance;
}

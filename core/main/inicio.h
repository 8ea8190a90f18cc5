#pragma once
// The start-up sequence of the main program: splash, main window, server
// connection, modal login, the shared objects of every subsystem and the
// default forms. Returns once the main window may be shown (or the program was
// asked to end).
#include <QStringList>

class TfrmMain;
class TdmArqMain;

namespace qv::core {

class ServidorAplicacao;

struct ResultadoInicio {
    TfrmMain* principal = nullptr;
    bool encerrar = false; // an end was asked for during the start-up
};

// `servidor` null: the DataSnap connection (kept to the end of the process).
ResultadoInicio ExecutaInicio(ServidorAplicacao* servidor = nullptr);

// What the screens take from the main data module: the access rules of its
// access levels and the session, the screen log and the record stamp's clock.
void InstalaContextosModuloPrincipal(TdmArqMain* dm);

// Status lines shown by the splash in this run, in order (tests).
const QStringList& StatusInicio();

} // namespace qv::core

#pragma once
// The main window's ribbon and backstage entries: where each sits, its
// component name, kind, tag (0, 1 or the screen code), what it opens and the
// checks its handler makes before opening.
#include <QString>
#include <vector>

namespace qv::core {

enum class TipoEntrada { Grande, Pequeno };

// The handler's checks before anything is opened.
enum Portao : unsigned {
    SemPortao = 0,
    PortaoM = 1, // Sessao.ModuloM must not be "N"
    PortaoAny = 2, // one of the three flags must not be "N"
    PortaoFunc = 4, // ModuloM "S", or "N" with ModuloS and ModuloA "S"
    PortaoPosto = 8, // an attendance post chosen
    MsgInfoBox = 16, // the module message in an information box "Informação"
    PostoErro = 32, // the post message in an error box "Atenção"
};

enum class Abertura {
    Modal, // the screen's form, modally
    Overlay, // the screen's form over the dimmed overlay
    Rotina, // a routine registered by name
};

struct EntradaMenu {
    const char* aba; // tab caption ("Backstage", "Status")
    const char* caminho; // "group > sub-menu > [separator] caption"
    const char* componente;
    TipoEntrada tipo;
    int tag;
    const char* abre; // class or routine name
    unsigned portao;
    Abertura abertura;
    const char* campo = nullptr; // a public field set between creation and showing
    int valor = 0;
};

const std::vector<EntradaMenu>& EntradasMenu();
const EntradaMenu* EntradaPorComponente(const QString& componente);

// The tabs in order.
const std::vector<const char*>& AbasMenu();

// The gate check; shows the refusal and returns false when it refuses.
bool VerificaPortao(unsigned portao);

} // namespace qv::core

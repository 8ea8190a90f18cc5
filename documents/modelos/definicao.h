#pragma once
// What tells the three document-model editors apart (laudo, PPRA, PCMSO), as
// data: the dataset, the rich-text sections with their pages, the option flags
// in their groups, the screen codes of the buttons, the box a blank name is told
// in, the paste message, the attachments' kind and the server method of the
// copy. TfrmModeloDocumento (modelos.h) is the one screen built from it.
#include <QLatin1String>
#include <QString>

#include <vector>

namespace qv::documents::modelos {

// A rich-text section: the page's caption and the field holding its RTF.
struct Secao {
    const char* pagina;
    QLatin1String campo;
};

// An option flag: a check box (0/1) or, with `texto`, an edit of its own.
struct Opcao {
    const char* legenda;
    QLatin1String campo;
    bool texto = false;
};

// A group box of options; an empty title puts them straight on the page.
struct GrupoOpcoes {
    const char* titulo;
    std::vector<Opcao> opcoes;
};

enum class CaixaNome { Erro, Informacao };
enum class Copia { Laudo, PPRA, PCMSO };

struct DefinicaoModelo {
    const char* objeto; // the form's object name
    const char* titulo; // its caption
    QLatin1String dataSet; // of TdmArqCadastroGeral
    std::vector<Secao> secoes;
    const char* paginaOpcoes; // "Configurações" or "Opções"
    std::vector<GrupoOpcoes> grupos;
    // Screen codes: "Novo Modelo", "Editar", the form-file buttons, copy and
    // paste (1: always enabled), the attachment buttons (0: no attachments).
    int tagNovo, tagEditar, tagFormulario, tagCopia, tagAnexos;
    CaixaNome caixaNome; // how "Nome de Modelo Inválido" is told
    const char* colarSemCopia; // "Copie um Modelo de ... antes de colar !"
    int tipoAnexo; // ANETIPO of its attachments (2 PCMSO, 3 PPRA); 0 none
    // The screen reopens the attachments when their page is shown and after a
    // move while it is (PPRA); otherwise the data module follows the model (PCMSO).
    bool anexosPelaTela;
    Copia copia;
};

const DefinicaoModelo& ModeloLaudo();
const DefinicaoModelo& ModeloPPRA();
const DefinicaoModelo& ModeloPCMSO();

} // namespace qv::documents::modelos

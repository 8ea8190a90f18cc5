/*
 * Supplies the three constant descriptions from which the one model editor screen is built, for
 * laudo, PPRA and PCMSO. Each function keeps its description in a local static, built at the first
 * call and handed out by reference from then on. The braces fill DefinicaoModelo by position, so a
 * member added or moved in that struct must be matched in all three lists. The order of the
 * sections is the order of the tabs, and the screen turns the active tab back into a field by that
 * same order.
 */
#include "documents/modelos/definicao.h"

#include "core/catalog/ArqCadastroGeral.h"

namespace qv::documents::modelos {

namespace {

namespace ncg = catalogo::ArqCadastroGeral;
using L = ncg::cdsModeloLaudo::Campo;
using P = ncg::cdsModeloPPRA::Campo;
using M = ncg::cdsModeloPCMSO::Campo;

// The five "absent risk" flags of the laudo and the PPRA.
template <class C> GrupoOpcoes riscosAusentes()
{
    // C is the field list of one dataset: the same flag names are looked up in whichever list is
    // given, so the captions are kept once for laudo and PPRA. A dataset lacking one of these
    // fields fails to compile here.
    return {"Riscos Ausentes",
        {{"Imprimir ausente para risco Físico", C::MODGERARRISFISICOAUSENTE},
            {"Imprimir ausente para risco Quimico", C::MODGERARRISQUIMICOAUSENTE},
            {"Imprimir ausente para risco Biológico", C::MODGERARRISBIOLOGICOAUSENTE},
            {"Imprimir ausente para risco Ergonômico", C::MODGERARRISERGONOMICOAUSENTE},
            {"Imprimir ausente para risco Acidente", C::MODGERARRISACIDENTEAUSENTE}}};
}

} // namespace

const DefinicaoModelo& ModeloLaudo()
{
    // The numbers after the groups are, in order, the codes for new, edit, form file, copy and
    // attachments. Laudo has 0 for the last and 0 as tipoAnexo, so the screen builds no
    // attachments page.
    static const DefinicaoModelo d{"frmModeloLaudo", "Configuração de Modelo de Laudo", ncg::cdsModeloLaudo::Nome,
        {{"Introdução", L::MODINTRODUCAO}, {"Equipamentos", L::MODEQUIPAMENTO},
            {"Dados Complementares", L::MODDADOCOMPLEMENTAR}, {"Termo de Fechamento", L::MODTERMOFECHAMENTO}},
        "Configurações",
        {riscosAusentes<L>(),
            {"Configurações",
                {{"Exibir nome comercial do EPI", L::MODEPINOMECOMERCIAL},
                    {"Exibir Assinatura escaneada dos profissionais", L::MODEXIBEASSINATURAPROFISSIONAL}}}},
        4003002, 4003002, 4003006, 4003006, 0, CaixaNome::Erro, "Copie um Modelo de Laudo antes de colar !", 0, false,
        Copia::Laudo};
    return d;
}

const DefinicaoModelo& ModeloPPRA()
{
    // The closing true of MODIDENFUNCIONARIO makes that option a text edit instead of a check box.
    // The 3 and the true at the end give the model attachments of kind 3, reread by the screen
    // itself after a move or a page change.
    static const DefinicaoModelo d{"frmModeloPPRA", "Configurações de Modelos de PPRA", ncg::cdsModeloPPRA::Nome,
        {{"Introdução", P::MODINTRODUCAO}, {"Responsabilidades", P::MODRESPONSABILIDADE},
            {"Desenvolvimento", P::MODDESENVPPRA}, {"Doc. Complementares", P::MODDOCCOMPLEMENTAR},
            {"Termo de Fechamento", P::MODTERMOFECHAMENTO}, {"Equipamento", P::MODEQUIPAMENTO}},
        "Configurações",
        {riscosAusentes<P>(),
            {"Configurações do PPRA",
                {{"Exibe Funcionário do Setor", P::MODFUNCIONARIO},
                    {"Exibir Riscos Ergonômicos", P::MODRISCOERGONOMIGO},
                    {"Exibir Riscos Acidentes", P::MODRISCOACIDENTE}, {"Exibir Conclusão do PPRA", P::MODCONCLUSAO},
                    {"Exibir Repouso dos GHE", P::MODEXIBEREPOUSO},
                    {"Exibir dados da CIPA no Cronograma", P::MODQUADOREPCIPA},
                    {"Exibir nome comercial do EPI", P::MODEPINOMECOMERCIAL},
                    {"Exibir Assinatura escaneada dos profissionais", P::MODEXIBEASSINATURAPROFISSIONAL},
                    {"Identificação dos Funcionários no Documento", P::MODIDENFUNCIONARIO, true}}}},
        4003001, 4003001, 4003005, 4003005, 4003003, CaixaNome::Erro, "Copie um Modelo de PPRA antes de colar !", 3,
        true, Copia::PPRA};
    return d;
}

const DefinicaoModelo& ModeloPCMSO()
{
    // With eleven sections this model passes the screen's limit of eight, so its tabs stand in a
    // column at the left. Copy and paste carry code 1, and a blank name is told in an information
    // box, where the other two use the error box.
    static const DefinicaoModelo d{"frmModeloPCMSO", "Configurações de Modelos de PCMSO", ncg::cdsModeloPCMSO::Nome,
        {{"Objetivo", M::MODOBJETIVO}, {"Diretrizes", M::MODDIRETRIZES}, {"Responsabilidades", M::MODRESPONSABILIDADE},
            {"Programacao de Exame Clínico", M::MODPROGEXACLINICO}, {"Elaboração de Programas", M::MODELABORACAO},
            {"Considerações Finais", M::MODCONSIDERACAOFINAL}, {"Enceramento e Protocolo", M::MODENCERRAMENTO},
            {"Nomeação de Médicos", M::MODNOMEACAOMEDICO}, {"Maleta Vertical", M::MODMALETA},
            {"Informações Gerais", M::MODINFGERAIS}, {"Relatório Anual", M::MODSOBRERELANUAL}},
        "Opções",
        {{"",
            {{"Tabela de Máxima Exposição Diária permitida ao Ruído", M::MODANEXORUIDO},
                {"Materiais para Maleta de Primeiros Socorros", M::MODANEXOPRISOC},
                {"Exibir Observações dos Exames no GHE", M::MODFLEXAOBS},
                {"Exibir Listagem de Funcionários", M::MODFLFUNCIONARIOS},
                {"Exibir Preparo dos Exames", M::MODFLPREPARO},
                {"Exibir Assinatura escaneada dos profissionais", M::MODEXIBEASSINATURAPROFISSIONAL},
                {"Exibir representante da CIPA", M::MODEXIBECIPA}}}},
        4003002, 4003003, 4003003, 1, 4003003, CaixaNome::Informacao, "Copie um Modelo de PCMSO antes de colar !", 2,
        false, Copia::PCMSO};
    return d;
}

} // namespace qv::documents::modelos

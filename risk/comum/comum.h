#pragma once
// What the risk screens share: the screen code on a set of buttons, whether a
// dataset is being edited, a register opened for one new record, and the
// núcleo's document models read again.
#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/forms/padraocadastro.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/pagecontrol.h"

#include <initializer_list>

namespace qv::risk {

inline void MarcaTela(std::initializer_list<qv::ui::TcxButton*> botoes, int tela)
{
    for (qv::ui::TcxButton* b : botoes)
        qv::ui::SetTag(b, tela);
}

// A register shown for one new record (its list tab disabled, "Novo" already
// run): true with the key the server gave the record when it was saved, false
// when the form closed otherwise (codigo left as the caller set it).
inline bool CriaUmRegistro(TfrmPadraoCadastro& tela, qv::data::TClientDataSet* ds, const QString& chave, int& codigo)
{
    tela.tsCadastro->setEnabled(false);
    tela.btnIncluirClick(tela.btnIncluir);
    if (tela.ShowModal() != qv::ui::mrOk || !ds->Active() || ds->IsEmpty())
        return false;
    codigo = ds->FieldByName(chave)->AsInteger();
    return true;
}

// The session núcleo's models of PPRA, Laudo and PCMSO (the lists the analysis
// chooses its documents' models from), read again.
inline void ReabreModelosDoNucleo()
{
    namespace ncg = catalogo::ArqCadastroGeral;
    qv::data::Reabre(
        ncg::cdsModeloPPRA::De(dmArqCadastroGeral), {{ncg::cdsModeloPPRA::Param::NUCCODIGO, Sessao.NucCodigo}});
    qv::data::Reabre(
        ncg::cdsModeloLaudo::De(dmArqCadastroGeral), {{ncg::cdsModeloLaudo::Param::NUCCODIGO, Sessao.NucCodigo}});
    qv::data::Reabre(
        ncg::cdsModeloPCMSO::De(dmArqCadastroGeral), {{ncg::cdsModeloPCMSO::Param::NUCCODIGO, Sessao.NucCodigo}});
}

} // namespace qv::risk

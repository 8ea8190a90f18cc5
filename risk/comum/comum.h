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
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/pagecontrol.h"

#include <exception>
#include <functional>
#include <initializer_list>

namespace qv::risk {

inline void MarcaTela(std::initializer_list<qv::ui::TcxButton*> botoes, int tela)
{
    for (qv::ui::TcxButton* b : botoes)
        qv::ui::SetTag(b, tela);
}

// What a routine that other subsystems call by name answers: true when `passo`
// ran through, false with the failure's text in `erro` when it threw.
inline bool RotinaSemFalha(QString& erro, const std::function<void()>& passo)
{
    try {
        passo();
        return true;
    } catch (const qv::sys::Error& e) {
        erro = e.message();
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
    }
    return false;
}

// The small search button beside a code field: the magnifier, `dica` as its
// tool tip, 30 by 24.
inline qv::ui::TcxButton* BotaoPesquisa(QWidget* pai, const char* nome, const QString& dica)
{
    qv::ui::TcxButton* b = TfrmPadrao::BotaoPadrao(pai, nome, QString(), 1, {}, false);
    b->setIcon(TfrmPadrao::imgPadrao16(1));
    b->setToolTip(dica);
    b->setMinimumWidth(0);
    b->setFixedSize(30, 24);
    return b;
}

// A bound edit that shows what a code looked up (the name beside the code and
// its search button): read only, tag 1.
inline qv::ui::TDBEdit* CampoMostrado(QWidget* pai, const char* nome, qv::data::TDataSource* fonte, QLatin1String campo)
{
    auto* e = new qv::ui::TDBEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    e->setReadOnly(true);
    qv::ui::SetTag(e, 1);
    return e;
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

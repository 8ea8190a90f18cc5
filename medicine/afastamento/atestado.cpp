/*
 * Edits one sick note of an employee in a form whose controls are bound to the note's row, and
 * lets the user pick one of the employee's notes from a list. The constructor builds and binds the
 * controls, FormShow brings the enabled boxes in line with the loaded row, and Valida holds the
 * conditions that refuse the note. The lesion search writes its result straight into the row, so
 * the read-only box follows the field. The picker works on a query set of the shared data module,
 * which PesquisaAtestado must reopen for the employee before the form is shown. Two helpers, the
 * time check and the flush of bound controls, are plain functions usable outside the form.
 */
#include "medicine/afastamento/atestado.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "esocial/catalog/ArqeSocial.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/tabelasesocial/moduloesocial.h"
#include "medicine/tabelasesocial/pesquisas.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "registry/funcionario/clinico.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>

using qv::data::TClientDataSet;
using namespace qv::ui;
namespace clinicoAtestado = catalogo::ArqClinico;

namespace qv::medicine {

// Blanks are taken out first, so " 8:30" is read as "8:30" and passes. An empty masked box comes
// down to ":" and fails, which makes an unfilled time invalid as well. "24:00" passes by the
// second half of the test, while "24:01" and "23:60" fail both halves.
bool HoraAtestadoValida(const QString& texto)
{
    QString s = texto;
    s.remove(QLatin1Char(' '));
    // Built once and kept between calls. The hour may have one digit but the minutes need two, so
    // "12:3" is refused instead of being read as three minutes. The anchors refuse extra
    // characters around the time.
    static const QRegularExpression hora(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const auto m = hora.match(s);
    if (!m.hasMatch())
        return false;
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    return (h <= 23 && min <= 59) || (h == 24 && min == 0);
}

// Reaches controls at any depth below `raiz`, because findChildren searches recursively. Only
// edits, date boxes, memos and combo boxes are looked for; check boxes and radio groups are not
// flushed here. Call it before a Post or before reading a field whose box may still hold newer
// text.
void GravaControlesVinculados(QWidget* raiz)
{
    for (auto* e : raiz->findChildren<TDBEdit*>())
        e->DataLink().UpdateRecord();
    for (auto* d : raiz->findChildren<TDBDateEdit*>())
        d->DataLink().UpdateRecord();
    for (auto* m : raiz->findChildren<TDBMemo*>())
        m->DataLink().UpdateRecord();
    for (auto* c : raiz->findChildren<TDBComboBox*>())
        c->DataLink().UpdateRecord();
}

} // namespace qv::medicine

namespace {

clinicoAtestado::cdsFunAtestado atestadoManut()
{
    return qv::registry::Clinico<clinicoAtestado::cdsFunAtestado>();
}

// The 1 in the middle part keeps the colon in the field's text, and HoraAtestadoValida refuses a
// time without it. The space in the last part is the filler for digits not typed, which that check
// strips.
const QString kMascaraHora = QStringLiteral("!90:00;1; ");

} // namespace

TfrmFunAtestadoManut::TfrmFunAtestadoManut(QWidget* parent)
    : TfrmPadraoFilho(parent, qv::registry::FonteClinico("dsFunAtestado"),
        qv::registry::Clinico<clinicoAtestado::cdsFuncionario>(), Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmFunAtestadoManut"));
    SetCaption(QStringLiteral("Manutenção - Atestado Médico"));
    resize(640, 560);
    qv::data::TDataSource* fonte = dsLinha;
    TClientDataSet* ds = linha_;
    using C = clinicoAtestado::cdsFunAtestado::Campo;
    // The mask belongs to the field, not to the edit box, so it is set before the boxes are bound.
    // FindField gives null for a field the set lacks, and that one is passed over.
    for (QLatin1String campo : {C::ATSHORA, C::ATSHORASAFASTADO})
        if (auto* f = ds->FindField(campo))
            f->SetEditMask(kMascaraHora);

    auto edit = [&](const char* nome, QLatin1String campo) {
        auto* e = new TDBEdit(Panel2);
        e->setObjectName(QLatin1String(nome));
        e->SetDataSource(fonte);
        e->SetDataField(campo);
        return e;
    };
    auto memo = [&](const char* nome, QLatin1String campo) {
        auto* m = new TDBMemo(Panel2);
        m->setObjectName(QLatin1String(nome));
        m->SetDataSource(fonte);
        m->SetDataField(campo);
        m->setMaximumHeight(60);
        return m;
    };
    deData = new TDBDateEdit(Panel2);
    deData->setObjectName(QStringLiteral("deData"));
    deData->SetDataSource(fonte);
    deData->SetDataField(C::ATSDATA);
    edtHora = edit("edtHora", C::ATSHORA);
    rgTipoAfastamento = new TDBRadioGroup(QStringLiteral(" Tipo do Atestado "), Panel2);
    rgTipoAfastamento->setObjectName(QStringLiteral("rgTipoAfastamento"));
    // The order of the captions matters: index 0 is hours, stored as "1", and index 1 is days,
    // stored as "0". rgTipoAfastamentoClick works by index and Valida by stored value, so a change
    // here must be carried to both.
    rgTipoAfastamento->SetItems({QStringLiteral("Horas"), QStringLiteral("Dias")});
    rgTipoAfastamento->SetValues({QStringLiteral("1"), QStringLiteral("0")});
    rgTipoAfastamento->SetColumns(2);
    rgTipoAfastamento->SetDataSource(fonte);
    rgTipoAfastamento->SetDataField(C::ATSTIPOAFASTAMENTO);
    edtDiasAfastado = edit("edtDiasAfastado", C::ATSDIAAFASTDO);
    edtHorasAfastado = edit("edtHorasAfastado", C::ATSHORASAFASTADO);
    chkAfastamento = new TDBCheckBox(QStringLiteral("Houve Afastamento"), Panel2);
    chkAfastamento->setObjectName(QStringLiteral("chkAfastamento"));
    chkInternacao = new TDBCheckBox(QStringLiteral("Houve Internação"), Panel2);
    chkInternacao->setObjectName(QStringLiteral("chkInternacao"));
    for (auto [c, campo] : {std::pair{chkAfastamento, C::ATSAFASTAMENTO}, std::pair{chkInternacao, C::ATSINTERNACAO}}) {
        c->SetValues(QStringLiteral("1"), QStringLiteral("0"));
        c->SetDataSource(fonte);
        c->SetDataField(campo);
    }
    edtCID = edit("edtCID", C::ATSCID);
    edtCNES = edit("edtCNES", C::ATSCODCNES);
    // Shows only the description. The code and the table code have no box of their own and are set
    // by btnPesqNaturezaClick together with this text; typing here would separate them, hence
    // read-only.
    edtNatureza = edit("edtNatureza", C::DNLDESCRICAO);
    edtNatureza->setReadOnly(true);
    btnPesqNatureza = Botao(
        Panel2, "btnPesqNatureza", QStringLiteral("..."), 1, &TfrmFunAtestadoManut::btnPesqNaturezaClick, {}, false);
    btnPesqNatureza->setFixedWidth(32);
    mmoDescricao = memo("mmoDescricao", C::ATSDESCRICAO);
    edtDiagnostico = edit("edtDiagnostico", C::ATSDIAGPROVAVEL);
    mmoObservacao = memo("mmoObservacao", C::ATSOBSERVACAO);

    gbEmitente = new QGroupBox(QStringLiteral("Identificação do emitente do Atestado"), Panel2);
    gbEmitente->setObjectName(QStringLiteral("gbEmitente"));
    edtMedico = edit("edtMedico", C::ATSMEDICO);
    edtCRM = edit("edtCRM", C::ATSCRM);
    cbxUFCRM = new TDBComboBox(Panel2);
    cbxUFCRM->setObjectName(QStringLiteral("cbxUFCRM"));
    cbxUFCRM->SetItems(UnidadesFederacao());
    cbxUFCRM->SetDataSource(fonte);
    cbxUFCRM->SetDataField(C::ATSUFCRM);

    // Four equal columns, with captions in the even rows and their controls in the row beneath,
    // down to row 11. The issuer's group fills row 12, and the empty row 13 takes the spare height
    // so the controls above stay together.
    auto* g = new QGridLayout(Panel2);
    g->setContentsMargins(10, 8, 10, 8);
    auto rotulo = [this](const QString& t, QWidget* buddy) {
        auto* l = new QLabel(t, Panel2);
        l->setBuddy(buddy);
        return l;
    };
    g->addWidget(rotulo(QStringLiteral("Data do Atendimento"), deData), 0, 0);
    g->addWidget(rotulo(QStringLiteral("Hora do Atendimento"), edtHora), 0, 1);
    g->addWidget(deData, 1, 0);
    g->addWidget(edtHora, 1, 1);
    g->addWidget(rgTipoAfastamento, 0, 2, 2, 2);
    g->addWidget(rotulo(QStringLiteral("Dias Afastado"), edtDiasAfastado), 2, 0);
    g->addWidget(rotulo(QStringLiteral("Horas Afastado"), edtHorasAfastado), 2, 1);
    g->addWidget(edtDiasAfastado, 3, 0);
    g->addWidget(edtHorasAfastado, 3, 1);
    g->addWidget(chkAfastamento, 3, 2);
    g->addWidget(chkInternacao, 3, 3);
    g->addWidget(rotulo(QStringLiteral("CID"), edtCID), 4, 0);
    g->addWidget(rotulo(QStringLiteral("Código CNES"), edtCNES), 4, 1);
    g->addWidget(rotulo(QStringLiteral("Natureza da Lesão"), edtNatureza), 4, 2);
    g->addWidget(edtCID, 5, 0);
    g->addWidget(edtCNES, 5, 1);
    auto* natureza = new QHBoxLayout;
    natureza->addWidget(edtNatureza, 1);
    natureza->addWidget(btnPesqNatureza);
    g->addLayout(natureza, 5, 2, 1, 2);
    g->addWidget(rotulo(QStringLiteral("Descrição complementar da Lesão"), mmoDescricao), 6, 0, 1, 4);
    g->addWidget(mmoDescricao, 7, 0, 1, 4);
    g->addWidget(rotulo(QStringLiteral("Diagnóstico Provável"), edtDiagnostico), 8, 0, 1, 4);
    g->addWidget(edtDiagnostico, 9, 0, 1, 4);
    g->addWidget(rotulo(QStringLiteral("Observação"), mmoObservacao), 10, 0, 1, 4);
    g->addWidget(mmoObservacao, 11, 0, 1, 4);
    auto* ge = new QGridLayout(gbEmitente);
    ge->addWidget(rotulo(QStringLiteral("Nome do Emitente"), edtMedico), 0, 0);
    ge->addWidget(rotulo(QStringLiteral("Número Inscrição"), edtCRM), 0, 1);
    ge->addWidget(rotulo(QStringLiteral("UF Orgão"), cbxUFCRM), 0, 2);
    ge->addWidget(edtMedico, 1, 0);
    ge->addWidget(edtCRM, 1, 1);
    ge->addWidget(cbxUFCRM, 1, 2);
    ge->setColumnStretch(0, 3);
    ge->setColumnStretch(1, 1);
    g->addWidget(gbEmitente, 12, 0, 1, 4);
    g->setRowStretch(13, 1);
    for (int c = 0; c < 4; ++c)
        g->setColumnStretch(c, 1);

    connect(
        rgTipoAfastamento, &TRadioGroup::OnClick, this, [this] { Protegido([this] { rgTipoAfastamentoClick(); }); });
}

void TfrmFunAtestadoManut::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    // Called directly because the row already has its type when the form opens, and the boxes must
    // match it before the user clicks anything.
    rgTipoAfastamentoClick();
    deData->setFocus(Qt::OtherFocusReason);
}

// An index other than 0 or 1 disables both boxes. Only the enabled state changes; whatever the
// other box's field holds is left in the row.
void TfrmFunAtestadoManut::rgTipoAfastamentoClick()
{
    const int i = rgTipoAfastamento->ItemIndex();
    edtHorasAfastado->setEnabled(i == 0);
    edtDiasAfastado->setEnabled(i == 1);
}

void TfrmFunAtestadoManut::btnPesqNaturezaClick()
{
    // A cancelled search, or one that ends without a row, leaves before the note is touched, so it
    // is not put in edit for nothing.
    TfrmNaturezaLesaoPesquisa frm(this);
    if (frm.ShowModal() != mrOk || !qv::registry::TemLinha(frm.DataSet()))
        return;
    const clinicoAtestado::cdsFunAtestado ats(atestadoManut());
    // Fields can be set only while the row is in insert or edit. A note just appended is already
    // there and must stay an insert.
    if (!qv::data::Editando(ats))
        ats->Edit();
    const catalogo::ArqeSocial::cdsConsTab17 tab(frm.DataSet());
    // The three values come from the same row of the search and are written together, so code,
    // table and description agree.
    ats.DNLCODIGO()->SetValue(tab.DNLCODIGO()->Value());
    ats.DNLCODTABELA()->SetValue(tab.DNLCODTABELA()->Value());
    ats.DNLDESCRICAO()->SetValue(tab.DNLDESCRICAO()->Value());
}

// Each entry gives the condition that refuses the note, the message and the control it concerns.
// Hours away go through the same check as the time of day, so they end at 24:00; days away need
// only be filled in.
bool TfrmFunAtestadoManut::Valida()
{
    const clinicoAtestado::cdsFunAtestado ats(linha_);
    // A null type is treated as hours. With "1" the hours are checked and the days ignored; with
    // "0" it is the other way round.
    const bool porHoras = ats.ATSTIPOAFASTAMENTO()->IsNull() || ats.ATSTIPOAFASTAMENTO()->AsInteger() != 0;
    return Confere({{ats.ATSDATA()->IsNull(), QStringLiteral("Data do Atestado Inválida"), deData},
        {!qv::medicine::HoraAtestadoValida(ats.ATSHORA()->AsString()), QStringLiteral("Hora do Atendimento Inválida"),
            edtHora},
        {porHoras && !qv::medicine::HoraAtestadoValida(ats.ATSHORASAFASTADO()->AsString()),
            QStringLiteral("Horas de Afastamento do Atestado Inválida"), edtHorasAfastado},
        {!porHoras && ats.ATSDIAAFASTDO()->AsString().trimmed().isEmpty(),
            QStringLiteral("Dias de Afastamento do Atestado Inválida"), edtDiasAfastado},
        {ats.ATSMEDICO()->AsString().trimmed().isEmpty(), QStringLiteral("Nome do Emitente Inválido!"), edtMedico},
        {ats.ATSCRM()->AsString().trimmed().isEmpty(), QStringLiteral("Número de Inscrição do Emitente Inválido!"),
            edtCRM},
        {ats.ATSUFCRM()->AsString().trimmed().isEmpty(),
            QStringLiteral("Unidade Ferativa de Inscrição do Emitente Inválido!"), edtCRM}});
}

TfrmFunAtestadoPesquisa::TfrmFunAtestadoPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    setObjectName(QStringLiteral("frmFunAtestadoPesquisa"));
    SetCaption(QStringLiteral("Pesquisa - Atestado "));
    resize(620, 380);
    pnlTop->hide();
    // The set is only attached here, not opened for an employee; the rows are those left by the
    // last reopening.
    dsDados->SetDataSet(dmArqConsulta->DataSet(catalogo::ArqConsulta::cdsPesqFunAtestado::Nome));
    grdDados->AddColumn(catalogo::ArqConsulta::cdsPesqFunAtestado::Campo::ATSCID, QStringLiteral("CID"), 90);
    grdDados->AddColumn(catalogo::ArqConsulta::cdsPesqFunAtestado::Campo::ATSDATA, QStringLiteral("Data"), 100);
    grdDados->AddColumn(catalogo::ArqConsulta::cdsPesqFunAtestado::Campo::ATSDESCRICAO, QStringLiteral("Descrição"));
}

int PesquisaAtestado(int pFunCodigo)
{
    TClientDataSet* notas = dmArqConsulta->DataSet(catalogo::ArqConsulta::cdsPesqFunAtestado::Nome);
    qv::data::Reabre(notas, {{catalogo::ArqConsulta::cdsPesqFunAtestado::Param::FUNCODIGO, pFunCodigo}});
    if (notas->IsEmpty()) {
        MsgInformacao(QStringLiteral("Não foram encontrados Atestados para este funcionário, verifique."));
        return mrCancel;
    }
    // The picker is destroyed on return, but the set belongs to the data module and outlives it,
    // which is how the caller can still read the chosen row.
    TfrmFunAtestadoPesquisa frm;
    return frm.ShowModal();
}

/*
 * Builds the edit dialogs of a núcleo's child records and the picker of professionals. Each record
 * dialog hands TfrmPadraoFilho its row set and the set to be applied, and then keeps one order:
 * declare the fields, build them with Monta, set the margins, adjust single controls, and last
 * register any required fields and the key used after an insert. Saving is left to the base class;
 * two dialogs add a check of their own by overriding Valida. The picker stands outside this
 * scheme: it edits nothing and answers only through its modal result and the cursor of the list it
 * was given.
 */
#include "registry/nucleo/nucleofilhos.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/forms/painelcampos.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "registry/nucleo/controles.h"
#include "registry/profissional/comum.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::registry::EmEdicao;
using qv::registry::ListaDoCampo;
using qv::registry::RadiosDoCampo;
using qv::ui::mrCancel;
using qv::ui::mrOk;
namespace nomesGeral = catalogo::ArqCadastroGeral;

namespace {

// The fields' margins of the núcleo's dialogs.
void margensFilhoNucleo(QWidget* painel)
{
    // layout() is null on a widget that has no layout, and then nothing is set. The constructors
    // call this after Monta, when the fields are already in place. The margins go left, top,
    // right, bottom, so only the bottom one is narrower: 4 against 10.
    if (painel->layout())
        painel->layout()->setContentsMargins(10, 10, 10, 4);
}

} // namespace

// --- Registrations ---------------------------------------------------------------------

TfrmNucRegistroCadastro::TfrmNucRegistroCadastro(QWidget* parent, TClientDataSet* registro, TClientDataSet* nucleo)
    : TfrmPadraoFilho(parent, registro, nucleo)
{
    using C = nomesGeral::cdsNucRegistro::Campo;
    using N = nomesGeral::cdsNucleo::Campo;
    setWindowTitle(QStringLiteral("Manutenção - Registros do Núcleo"));
    setObjectName(QStringLiteral("frmNucRegistroCadastro"));
    // The chain declares the fields; the later calls of Campos() without a number reach the same
    // panel to build it and to find its controls. The pair of texts on each box holds the stored
    // values, "1" when ticked and "0" when not.
    Campos(3)
        .Campo({C::REGORGAO, QStringLiteral("Orgão")})
        .Campo({C::REGNUMERO, QStringLiteral("Número")})
        .Campo({C::REGESTADO, QStringLiteral("UF"), 4})
        .Quebra()
        .Campo({C::REGPPRA, QStringLiteral("PPRA/Laudo"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}})
        .Campo({C::REGPCMSO, QStringLiteral("PCMSO"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}});
    Campos().Monta();
    margensFilhoNucleo(Panel2);
    // Each required field is paired with the message shown when it is missing. The two boxes are
    // left out, since an unticked box is a valid answer.
    Exige({{C::REGORGAO, QStringLiteral("Orgão inválido!")},
        {C::REGNUMERO, QStringLiteral("Número de Registro inválido!")},
        {C::REGESTADO, QStringLiteral("Estado de Registo inválido!")}});
    ReabreAoInserir(N::NUCCODIGO);
    resize(460, 170);
}

// Puts the focus on REGORGAO each time the dialog is shown, not just the first time.
void TfrmNucRegistroCadastro::showEvent(QShowEvent* e)
{
    using C = nomesGeral::cdsNucRegistro::Campo;
    TfrmPadraoFilho::showEvent(e);
    // A zero timer runs on the next pass of the event loop, after the show event has been handled,
    // so focus given during the show does not override this one. Having the dialog as context
    // drops the call if it is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (QWidget* w = Campos().Controle(C::REGORGAO))
            w->setFocus(Qt::OtherFocusReason);
    });
}

// --- Attendance posts -----------------------------------------------------------------

TfrmPAtendimentoManut::TfrmPAtendimentoManut(
    QWidget* parent, TClientDataSet* posto, TClientDataSet* nucleo, TClientDataSet* tiposEndereco)
    : TfrmPadraoFilho(parent, posto, nucleo)
{
    using C = nomesGeral::cdsPAtendimento::Campo;
    using N = nomesGeral::cdsNucleo::Campo;
    using E = nomesGeral::cdsTipoEndereco::Campo;
    setWindowTitle(QStringLiteral("Manutenção - Posto de Atendimento"));
    setObjectName(QStringLiteral("frmPAtendimentoManut"));
    // Needed before the field chain below, which hands this source to the address type list; the
    // member would still be null there otherwise. The dialog is its parent, while the dataset
    // stays with the caller.
    dsTipoEndereco_ = new TDataSource(tiposEndereco, this);
    // Captions and stored values are matched by position: "Horário" stores 1 and "Chegada" stores
    // 2. A new choice needs an entry in both lists, at the same place.
    auto* rgTipo = RadiosDoCampo(Panel2, dsLinha, C::PATTIPOAGENDA, QStringLiteral("Tipo"),
        {QStringLiteral("Horário"), QStringLiteral("Chegada")}, {QStringLiteral("1"), QStringLiteral("2")});
    // The number after a field is how many of the three columns it takes. Código takes 1 and the
    // name 2, which fills the first row; Endereço with 2 and Número with 1 fill another, and the
    // memo takes all 3. A changed span moves what follows it up to the next Quebra. In the masks,
    // the middle part tells whether the fixed characters are stored: 0 keeps the CEP as eight
    // digits without the hyphen, 1 keeps the colon of the hours.
    Campos(3)
        .Campo({C::PATCODIGO, QStringLiteral("Código")})
        .Campo({C::PATNOME, QStringLiteral("Posto de Atendimento")}, 2)
        .Campo(
            {C::PATATIVO, QStringLiteral("Ativo"), 0, {}, TipoCampo::Marca, {QStringLiteral("1"), QStringLiteral("0")}})
        .Campo({C::PATCEP, QStringLiteral("CEP"), 10, QStringLiteral("99999-999;0;_")})
        .Widget(QStringLiteral("Tipo Endereço"),
            ListaDoCampo(Panel2, dsLinha, C::PATTIPOEND, dsTipoEndereco_, E::ENDDESCRICAO))
        .Campo({C::PATENDERECO, QStringLiteral("Endereço")}, 2)
        .Campo({C::PATENDNUMERO, QStringLiteral("Número")})
        .Campo({C::PATENDCOMP, QStringLiteral("Complemento")})
        .Campo({C::PATENDBAIRRO, QStringLiteral("Bairro")})
        .Campo({C::PATENDCIDADE, QStringLiteral("Cidade")})
        .Campo({C::PATENDESTADO, QStringLiteral("Estado"), 4, {}, TipoCampo::Lista, qv::registry::UnidadesFederacao()})
        .Quebra()
        .Campo({C::PATDESCRICAO, QStringLiteral("Descrição"), 0, {}, TipoCampo::Memo}, 3)
        .Campo({C::PATHORAINICIO, QStringLiteral("Horario Inicio"), 6, QStringLiteral("99:99;1;_")})
        .Campo({C::PATHORAFIM, QStringLiteral("Horario Fim"), 6, QStringLiteral("99:99;1;_")})
        .Campo({C::PATINTERVALO, QStringLiteral("Intervalo"), 6})
        .Campo({C::PATHORAINICIO1, QStringLiteral("Horario Inicio"), 6})
        .Campo({C::PATHORAFIM1, QStringLiteral("Horario Fim"), 6})
        .Quebra()
        .Campo({C::PATLIMAGENDA, QStringLiteral("Limite de Atendimento Diário")})
        .Campo({C::PATLIMAGENDAEMPRESA, QStringLiteral("Limite de Atendimento Diário por Empresa")})
        .Widget(QStringLiteral("Agenda Online"), rgTipo);
    Campos().Monta();
    margensFilhoNucleo(Panel2);
    // The typed lookup gives null when the field has no control of that class, hence the test. The
    // code is shown, but the user cannot type over it.
    if (auto* c = Campos().Controle<qv::ui::TDBEdit>(C::PATCODIGO))
        c->setReadOnly(true);
    Exige({{C::PATNOME, QStringLiteral("Posto de Atendimento inválido!")}});
    ReabreAoInserir(N::NUCCODIGO);
    resize(640, 480);
}

// --- Days off of a post -----------------------------------------------------------------

TfrmPAIndisponibilidade::TfrmPAIndisponibilidade(QWidget* parent, TClientDataSet* dia, TClientDataSet* nucleo)
    : TfrmPadraoFilho(parent, dia, nucleo)
{
    using C = nomesGeral::cdsPADisponibilidade::Campo;
    using N = nomesGeral::cdsNucleo::Campo;
    setWindowTitle(QStringLiteral("Cadastro de Indisponibilidade"));
    setObjectName(QStringLiteral("frmPAIndisponibilidade"));
    // The three fields fill one row. The hours use the mask that stores the colon, so half past
    // eight is kept as 08:30 and not as 0830.
    Campos(3)
        .Campo({C::DISDATA, QStringLiteral("Data"), 0, {}, TipoCampo::Data})
        .Campo({C::DISHORAINI, QStringLiteral("Hora Inicial"), 6, QStringLiteral("99:99;1;_")})
        .Campo({C::DISHORAFIN, QStringLiteral("Hora Final"), 6, QStringLiteral("99:99;1;_")});
    Campos().Monta();
    margensFilhoNucleo(Panel2);
    ReabreAoInserir(N::NUCCODIGO);
    resize(420, 130);
}

// --- Audiometers ---------------------------------------------------------------------

TfrmNucAudiometroCadastro::TfrmNucAudiometroCadastro(
    QWidget* parent, TClientDataSet* audiometro, TClientDataSet* nucleo)
    : TfrmPadraoFilho(parent, audiometro, nucleo)
{
    using C = nomesGeral::cdsNucAudiometro::Campo;
    using N = nomesGeral::cdsNucleo::Campo;
    setWindowTitle(QStringLiteral("Cadastro de Audiômetro"));
    setObjectName(QStringLiteral("frmNucAudiometroCadastro"));
    Campos(3)
        .Campo({C::AUDNOME, QStringLiteral("Nome"), 40}, 2)
        .Campo({C::AUDAFERICAO, QStringLiteral("Data Aferição"), 0, {}, TipoCampo::Data});
    Campos().Monta();
    margensFilhoNucleo(Panel2);
    // Only the name is registered here; the calibration date is checked in Valida, which can put
    // the focus on its control.
    Exige({{C::AUDNOME, QStringLiteral("Nome do Aparelho Audiômetro inválido!")}});
    ReabreAoInserir(N::NUCCODIGO);
    resize(520, 130);
}

// Refuses a row without a calibration date. The test reads the field of the row and not the text
// of the control, so what counts is what would be saved.
bool TfrmNucAudiometroCadastro::Valida()
{
    using C = nomesGeral::cdsNucAudiometro::Campo;
    if (nomesGeral::cdsNucAudiometro(linha_).AUDAFERICAO()->IsNull())
        return Falha(QStringLiteral("Data da Aferição inválida!"), Campos().Controle(C::AUDAFERICAO));
    return true;
}

// --- Third parties of the núcleo ---------------------------------------------------------

TfrmNucTerceiro::TfrmNucTerceiro(QWidget* parent, TClientDataSet* terceiro, TClientDataSet* nucleo,
    TClientDataSet* tiposEndereco, TClientDataSet* tiposTelefone)
    : TfrmPadraoFilho(parent, terceiro, nucleo)
{
    using C = nomesGeral::cdsNucTerceiro::Campo;
    using N = nomesGeral::cdsNucleo::Campo;
    using E = nomesGeral::cdsTipoEndereco::Campo;
    using T = nomesGeral::cdsTipoTelefone::Campo;
    setWindowTitle(QStringLiteral("Cadastro de Terceiros"));
    setObjectName(QStringLiteral("frmNucTerceiro"));
    // Both lookup sources must exist before the chain below. The phone type source serves two
    // lists, one for each phone of the third party, each bound to its own field of the row.
    dsTipoEndereco_ = new TDataSource(tiposEndereco, this);
    dsTipoTelefone_ = new TDataSource(tiposTelefone, this);
    // The first choice is stored as 0, which makes zero a real answer; "nothing chosen" is a null
    // field, and that is what Valida looks for.
    auto* rg = RadiosDoCampo(Panel2, dsLinha, C::TERTIPOFATURAMENTO, QStringLiteral("Tipo de faturamento"),
        {QStringLiteral("Administrado"), QStringLiteral("Avulso")}, {QStringLiteral("0"), QStringLiteral("1")});
    // The Quebra after the CEP keeps the phones aligned. Cidade and CEP use two columns, so
    // without it the first phone type would slip in beside them and each phone's type, DDD and
    // number would be split over two rows.
    Campos(3)
        .Campo({C::TERCODIGO, QStringLiteral("Código")})
        .Campo({C::EMPCODIGO, QStringLiteral("Cód. Empresa")})
        .Quebra()
        .Campo({C::TERNOME, QStringLiteral("Razão Social")}, 2)
        .Campo({C::TERCNPJ, QStringLiteral("CNPJ"), 20, QStringLiteral("99.999.999/9999-99;0;_")})
        .Widget(QString(), rg, 3)
        .Widget(QStringLiteral("Tipo de Endereço"),
            ListaDoCampo(Panel2, dsLinha, C::TERTIPOENDERECO, dsTipoEndereco_, E::ENDDESCRICAO))
        .Campo({C::TERENDERECO, QStringLiteral("Endereço")}, 2)
        .Campo({C::TERENDERECONUM, QStringLiteral("Número")})
        .Campo({C::TERCOMPLEMENTO, QStringLiteral("Complemento")})
        .Campo({C::TERBAIRRO, QStringLiteral("Bairro")})
        .Campo({C::TERCIDADE, QStringLiteral("Cidade")})
        .Campo({C::TERCEP, QStringLiteral("CEP"), 10, QStringLiteral("99999-999;0;_")})
        .Quebra()
        .Widget(QStringLiteral("Tipo de Telefone"),
            ListaDoCampo(Panel2, dsLinha, C::TERTIPOTEL1, dsTipoTelefone_, T::TELDESCRICAO))
        .Campo({C::TERTIPODDD1, QStringLiteral("DDD"), 3})
        .Campo({C::TERTELEFONE1, QStringLiteral("Telefone"), 10})
        .Widget(QStringLiteral("Tipo de Telefone"),
            ListaDoCampo(Panel2, dsLinha, C::TERTIPOTEL2, dsTipoTelefone_, T::TELDESCRICAO))
        .Campo({C::TERTIPODDD2, QStringLiteral("DDD"), 3})
        .Campo({C::TERTELEFONE2, QStringLiteral("Telefone"), 10});
    Campos().Monta();
    margensFilhoNucleo(Panel2);
    // Both codes are display only: the third party's own and that of the company.
    for (const QLatin1String c : {C::TERCODIGO, C::EMPCODIGO})
        if (auto* e = Campos().Controle<qv::ui::TDBEdit>(c))
            e->setReadOnly(true);
    Exige({{C::TERNOME, QStringLiteral("Digite a Razão Social da Empresa")}});
    ReabreAoInserir(N::NUCCODIGO);
    resize(640, 420);
}

// Refuses a row whose billing type was never chosen. A radio group can start with nothing
// selected, so the null case is reached simply by leaving it alone.
bool TfrmNucTerceiro::Valida()
{
    if (nomesGeral::cdsNucTerceiro(linha_).TERTIPOFATURAMENTO()->IsNull()) {
        MensagemErro(QStringLiteral("Selecione o Tipo de Faturamento!"), QStringLiteral("Atenção"));
        // The group was given to the panel as a ready widget and no member keeps it, so it is
        // found by its object name, "rg" followed by the field name. If that name changes the row
        // is still refused, but the focus no longer moves.
        if (auto* rg = findChild<qv::ui::TDBRadioGroup*>(QStringLiteral("rgTERTIPOFATURAMENTO")))
            rg->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

// --- Departments ---------------------------------------------------------------------

TfrmNucDepartamentoManut::TfrmNucDepartamentoManut(
    QWidget* parent, TClientDataSet* departamento, TClientDataSet* nucleo)
    : TfrmPadraoFilho(parent, departamento, nucleo)
{
    using C = nomesGeral::cdsNucDepartamento::Campo;
    using N = nomesGeral::cdsNucleo::Campo;
    setWindowTitle(QStringLiteral("Manutenção - Departamentos do Núcleo"));
    setObjectName(QStringLiteral("frmNucDepartamentoManut"));
    // The code takes one column and the name two, so both share a single row.
    Campos(3).Campo({C::DEPCODIGO, QStringLiteral("Código")}).Campo({C::DEPNOME, QStringLiteral("Departamento")}, 2);
    Campos().Monta();
    margensFilhoNucleo(Panel2);
    if (auto* c = Campos().Controle<qv::ui::TDBEdit>(C::DEPCODIGO))
        c->setReadOnly(true);
    Exige({{C::DEPNOME, QStringLiteral("Nome do Departamento inválido!")}});
    ReabreAoInserir(N::NUCCODIGO);
    resize(480, 120);
}

// --- RPS series ----------------------------------------------------------------------

TfrmCadSerieRPS::TfrmCadSerieRPS(QWidget* parent, TClientDataSet* serie) : TfrmPadraoFilho(parent, serie, serie)
{
    using C = nomesGeral::cdsNucRPSSerie::Campo;
    setWindowTitle(QStringLiteral("Serie de RPS"));
    setObjectName(QStringLiteral("frmCadSerieRPS"));
    Campos(3)
        .Campo({C::RPSSERIE, QStringLiteral("Série")})
        .Campo({C::RPSNUMERO, QStringLiteral("Número do RPS")})
        .Campo({C::SERTIPODOC, QStringLiteral("Tipo de Documento"), 12, {}, TipoCampo::Lista,
            {QStringLiteral("NFSe"), QStringLiteral("Carta"), QStringLiteral("Outros")}});
    Campos().Monta();
    margensFilhoNucleo(Panel2);
    // The type becomes a pick list, so only the three given texts can be chosen. The reset of the
    // data link comes second, so that the combo takes the row's value under the new style.
    if (auto* c = Campos().Controle<qv::ui::TDBComboBox>(C::SERTIPODOC)) {
        c->SetStyleList(true);
        c->DataLink().Reset();
    }
    Exige({{C::RPSNUMERO, QStringLiteral("Número inválido!")}, {C::RPSSERIE, QStringLiteral("Série de RPS inválido!")},
        {C::SERTIPODOC, QStringLiteral("Tipo de Documento inválido!")}});
    // The series set was passed to the base class both as the row set and as the set to apply, so
    // the key is its own field; the nested records above use the núcleo's code instead.
    ReabreAoInserir(C::RPSSERIE);
    resize(460, 120);
}

// --- The professionals' picker ---------------------------------------------------------

TfrmPesqPrestadorNucleo::TfrmPesqPrestadorNucleo(
    QWidget* parent, TClientDataSet* profissionais, TClientDataSet* servicos)
    : TfrmPadrao(parent)
{
    using C = nomesGeral::cdsProfissional::Campo;
    using S = nomesGeral::cdsProServico::Campo;
    setObjectName(QStringLiteral("frmPesqPrestadorNucleo"));
    setWindowTitle(QStringLiteral("Pesquisa - Prestador de Serviço"));
    // The sources are children of the dialog and go with it; the two datasets belong to the caller
    // and keep their cursors after it closes.
    dsProfissionais_ = new TDataSource(profissionais, this);
    dsServicos_ = new TDataSource(servicos, this);
    auto* lay = new QVBoxLayout(this);
    grdProfissionais = new qv::ui::TDBGrid(this);
    grdProfissionais->setObjectName(QStringLiteral("grdProfissionais"));
    grdProfissionais->SetDataSource(dsProfissionais_);
    grdProfissionais->AddColumn(C::PRONOME, QStringLiteral("Profissional"), 320);
    grdProfissionais->AddColumn(C::PROCNPJ, QStringLiteral("CNPJ/CPF"), 160);
    // Stretch 2 here against 1 for the services: of the extra height, about two thirds go to the
    // professionals.
    lay->addWidget(grdProfissionais, 2);
    lay->addWidget(new QLabel(QStringLiteral("Serviços"), this));
    grdServicos = new qv::ui::TDBGrid(this);
    grdServicos->setObjectName(QStringLiteral("grdServicos"));
    grdServicos->SetDataSource(dsServicos_);
    grdServicos->AddColumn(S::SERSERVICO, QStringLiteral("Serviço"), 400);
    lay->addWidget(grdServicos, 1);
    auto* lb = new QHBoxLayout;
    lb->addStretch(1);
    btnOK = BotaoPadrao(this, "btnOK", QStringLiteral("OK"), 1, QColor(0x2E, 0x7D, 0x32));
    btnCancelar = BotaoPadrao(this, "btnCancelar", QStringLiteral("Cancelar"), 1);
    lb->addWidget(btnOK);
    lb->addWidget(btnCancelar);
    lay->addLayout(lb);
    // The dialog stores no choice. After mrOk the caller reads the current row of the
    // professionals' set, so it must do so before anything moves that cursor. mrOk says only that
    // the user confirmed, on an empty list too.
    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(grdProfissionais, &qv::ui::TDBGrid::OnDblClick, this, [this] { SetModalResult(mrOk); });
    // A double-click on a service picks the professional above it, not the service: the result is
    // the same as that of OK.
    connect(grdServicos, &qv::ui::TDBGrid::OnDblClick, this, [this] { SetModalResult(mrOk); });
    resize(560, 420);
}

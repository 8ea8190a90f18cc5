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
    if (painel->layout())
        painel->layout()->setContentsMargins(10, 10, 10, 4);
}

} // namespace

// --- Registrations ---------------------------------------------------------------------

TfrmNucRegistroCadastro::TfrmNucRegistroCadastro(QWidget* parent, TClientDataSet* registro, TClientDataSet* nucleo)
    : TfrmPadraoFilho(parent, registro, nucleo)
{
    setWindowTitle(QStringLiteral("Manutenção - Registros do Núcleo"));
    setObjectName(QStringLiteral("frmNucRegistroCadastro"));
    Campos(3)
        .Campo({QStringLiteral("REGORGAO"), QStringLiteral("Orgão")})
        .Campo({QStringLiteral("REGNUMERO"), QStringLiteral("Número")})
        .Campo({QStringLiteral("REGESTADO"), QStringLiteral("UF"), 4})
        .Quebra()
        .Campo({QStringLiteral("REGPPRA"), QStringLiteral("PPRA/Laudo"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}})
        .Campo({QStringLiteral("REGPCMSO"), QStringLiteral("PCMSO"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}});
    Campos().Monta();
    margensFilhoNucleo(Panel2);
    Exige({{QStringLiteral("REGORGAO"), QStringLiteral("Orgão inválido!")},
        {QStringLiteral("REGNUMERO"), QStringLiteral("Número de Registro inválido!")},
        {QStringLiteral("REGESTADO"), QStringLiteral("Estado de Registo inválido!")}});
    ReabreAoInserir(QStringLiteral("NUCCODIGO"));
    resize(460, 170);
}

void TfrmNucRegistroCadastro::showEvent(QShowEvent* e)
{
    TfrmPadraoFilho::showEvent(e);
    QTimer::singleShot(0, this, [this] {
        if (QWidget* w = Campos().Controle(QStringLiteral("REGORGAO")))
            w->setFocus(Qt::OtherFocusReason);
    });
}

// --- Attendance posts -----------------------------------------------------------------

TfrmPAtendimentoManut::TfrmPAtendimentoManut(
    QWidget* parent, TClientDataSet* posto, TClientDataSet* nucleo, TClientDataSet* tiposEndereco)
    : TfrmPadraoFilho(parent, posto, nucleo)
{
    setWindowTitle(QStringLiteral("Manutenção - Posto de Atendimento"));
    setObjectName(QStringLiteral("frmPAtendimentoManut"));
    dsTipoEndereco_ = new TDataSource(tiposEndereco, this);
    auto* rgTipo = RadiosDoCampo(Panel2, dsLinha, QStringLiteral("PATTIPOAGENDA"), QStringLiteral("Tipo"),
        {QStringLiteral("Horário"), QStringLiteral("Chegada")}, {QStringLiteral("1"), QStringLiteral("2")});
    Campos(3)
        .Campo({QStringLiteral("PATCODIGO"), QStringLiteral("Código")})
        .Campo({QStringLiteral("PATNOME"), QStringLiteral("Posto de Atendimento")}, 2)
        .Campo({QStringLiteral("PATATIVO"), QStringLiteral("Ativo"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}})
        .Campo({QStringLiteral("PATCEP"), QStringLiteral("CEP"), 10, QStringLiteral("99999-999;0;_")})
        .Widget(QStringLiteral("Tipo Endereço"),
            ListaDoCampo(
                Panel2, dsLinha, QStringLiteral("PATTIPOEND"), dsTipoEndereco_, QStringLiteral("ENDDESCRICAO")))
        .Campo({QStringLiteral("PATENDERECO"), QStringLiteral("Endereço")}, 2)
        .Campo({QStringLiteral("PATENDNUMERO"), QStringLiteral("Número")})
        .Campo({QStringLiteral("PATENDCOMP"), QStringLiteral("Complemento")})
        .Campo({QStringLiteral("PATENDBAIRRO"), QStringLiteral("Bairro")})
        .Campo({QStringLiteral("PATENDCIDADE"), QStringLiteral("Cidade")})
        .Campo({QStringLiteral("PATENDESTADO"), QStringLiteral("Estado"), 4, {}, TipoCampo::Lista,
            qv::registry::UnidadesFederacao()})
        .Quebra()
        .Campo({QStringLiteral("PATDESCRICAO"), QStringLiteral("Descrição"), 0, {}, TipoCampo::Memo}, 3)
        .Campo({QStringLiteral("PATHORAINICIO"), QStringLiteral("Horario Inicio"), 6, QStringLiteral("99:99;1;_")})
        .Campo({QStringLiteral("PATHORAFIM"), QStringLiteral("Horario Fim"), 6, QStringLiteral("99:99;1;_")})
        .Campo({QStringLiteral("PATINTERVALO"), QStringLiteral("Intervalo"), 6})
        .Campo({QStringLiteral("PATHORAINICIO1"), QStringLiteral("Horario Inicio"), 6})
        .Campo({QStringLiteral("PATHORAFIM1"), QStringLiteral("Horario Fim"), 6})
        .Quebra()
        .Campo({QStringLiteral("PATLIMAGENDA"), QStringLiteral("Limite de Atendimento Diário")})
        .Campo({QStringLiteral("PATLIMAGENDAEMPRESA"), QStringLiteral("Limite de Atendimento Diário por Empresa")})
        .Widget(QStringLiteral("Agenda Online"), rgTipo);
    Campos().Monta();
    margensFilhoNucleo(Panel2);
    if (auto* c = Campos().Controle<qv::ui::TDBEdit>(QStringLiteral("PATCODIGO")))
        c->setReadOnly(true);
    Exige({{QStringLiteral("PATNOME"), QStringLiteral("Posto de Atendimento inválido!")}});
    ReabreAoInserir(QStringLiteral("NUCCODIGO"));
    resize(640, 480);
}

// --- Days off of a post -----------------------------------------------------------------

TfrmPAIndisponibilidade::TfrmPAIndisponibilidade(QWidget* parent, TClientDataSet* dia, TClientDataSet* nucleo)
    : TfrmPadraoFilho(parent, dia, nucleo)
{
    setWindowTitle(QStringLiteral("Cadastro de Indisponibilidade"));
    setObjectName(QStringLiteral("frmPAIndisponibilidade"));
    Campos(3)
        .Campo({QStringLiteral("DISDATA"), QStringLiteral("Data"), 0, {}, TipoCampo::Data})
        .Campo({QStringLiteral("DISHORAINI"), QStringLiteral("Hora Inicial"), 6, QStringLiteral("99:99;1;_")})
        .Campo({QStringLiteral("DISHORAFIN"), QStringLiteral("Hora Final"), 6, QStringLiteral("99:99;1;_")});
    Campos().Monta();
    margensFilhoNucleo(Panel2);
    ReabreAoInserir(QStringLiteral("NUCCODIGO"));
    resize(420, 130);
}

// --- Audiometers ---------------------------------------------------------------------

TfrmNucAudiometroCadastro::TfrmNucAudiometroCadastro(
    QWidget* parent, TClientDataSet* audiometro, TClientDataSet* nucleo)
    : TfrmPadraoFilho(parent, audiometro, nucleo)
{
    setWindowTitle(QStringLiteral("Cadastro de Audiômetro"));
    setObjectName(QStringLiteral("frmNucAudiometroCadastro"));
    Campos(3)
        .Campo({QStringLiteral("AUDNOME"), QStringLiteral("Nome"), 40}, 2)
        .Campo({QStringLiteral("AUDAFERICAO"), QStringLiteral("Data Aferição"), 0, {}, TipoCampo::Data});
    Campos().Monta();
    margensFilhoNucleo(Panel2);
    Exige({{QStringLiteral("AUDNOME"), QStringLiteral("Nome do Aparelho Audiômetro inválido!")}});
    ReabreAoInserir(QStringLiteral("NUCCODIGO"));
    resize(520, 130);
}

bool TfrmNucAudiometroCadastro::Valida()
{
    if (nomesGeral::cdsNucAudiometro(linha_).AUDAFERICAO()->IsNull())
        return Falha(QStringLiteral("Data da Aferição inválida!"), Campos().Controle(QStringLiteral("AUDAFERICAO")));
    return true;
}

// --- Third parties of the núcleo ---------------------------------------------------------

TfrmNucTerceiro::TfrmNucTerceiro(QWidget* parent, TClientDataSet* terceiro, TClientDataSet* nucleo,
    TClientDataSet* tiposEndereco, TClientDataSet* tiposTelefone)
    : TfrmPadraoFilho(parent, terceiro, nucleo)
{
    setWindowTitle(QStringLiteral("Cadastro de Terceiros"));
    setObjectName(QStringLiteral("frmNucTerceiro"));
    dsTipoEndereco_ = new TDataSource(tiposEndereco, this);
    dsTipoTelefone_ = new TDataSource(tiposTelefone, this);
    auto* rg
        = RadiosDoCampo(Panel2, dsLinha, QStringLiteral("TERTIPOFATURAMENTO"), QStringLiteral("Tipo de faturamento"),
            {QStringLiteral("Administrado"), QStringLiteral("Avulso")}, {QStringLiteral("0"), QStringLiteral("1")});
    Campos(3)
        .Campo({QStringLiteral("TERCODIGO"), QStringLiteral("Código")})
        .Campo({QStringLiteral("EMPCODIGO"), QStringLiteral("Cód. Empresa")})
        .Quebra()
        .Campo({QStringLiteral("TERNOME"), QStringLiteral("Razão Social")}, 2)
        .Campo({QStringLiteral("TERCNPJ"), QStringLiteral("CNPJ"), 20, QStringLiteral("99.999.999/9999-99;0;_")})
        .Widget(QString(), rg, 3)
        .Widget(QStringLiteral("Tipo de Endereço"),
            ListaDoCampo(
                Panel2, dsLinha, QStringLiteral("TERTIPOENDERECO"), dsTipoEndereco_, QStringLiteral("ENDDESCRICAO")))
        .Campo({QStringLiteral("TERENDERECO"), QStringLiteral("Endereço")}, 2)
        .Campo({QStringLiteral("TERENDERECONUM"), QStringLiteral("Número")})
        .Campo({QStringLiteral("TERCOMPLEMENTO"), QStringLiteral("Complemento")})
        .Campo({QStringLiteral("TERBAIRRO"), QStringLiteral("Bairro")})
        .Campo({QStringLiteral("TERCIDADE"), QStringLiteral("Cidade")})
        .Campo({QStringLiteral("TERCEP"), QStringLiteral("CEP"), 10, QStringLiteral("99999-999;0;_")})
        .Quebra()
        .Widget(QStringLiteral("Tipo de Telefone"),
            ListaDoCampo(
                Panel2, dsLinha, QStringLiteral("TERTIPOTEL1"), dsTipoTelefone_, QStringLiteral("TELDESCRICAO")))
        .Campo({QStringLiteral("TERTIPODDD1"), QStringLiteral("DDD"), 3})
        .Campo({QStringLiteral("TERTELEFONE1"), QStringLiteral("Telefone"), 10})
        .Widget(QStringLiteral("Tipo de Telefone"),
            ListaDoCampo(
                Panel2, dsLinha, QStringLiteral("TERTIPOTEL2"), dsTipoTelefone_, QStringLiteral("TELDESCRICAO")))
        .Campo({QStringLiteral("TERTIPODDD2"), QStringLiteral("DDD"), 3})
        .Campo({QStringLiteral("TERTELEFONE2"), QStringLiteral("Telefone"), 10});
    Campos().Monta();
    margensFilhoNucleo(Panel2);
    for (const char* c : {"TERCODIGO", "EMPCODIGO"})
        if (auto* e = Campos().Controle<qv::ui::TDBEdit>(QString::fromLatin1(c)))
            e->setReadOnly(true);
    Exige({{QStringLiteral("TERNOME"), QStringLiteral("Digite a Razão Social da Empresa")}});
    ReabreAoInserir(QStringLiteral("NUCCODIGO"));
    resize(640, 420);
}

bool TfrmNucTerceiro::Valida()
{
    if (nomesGeral::cdsNucTerceiro(linha_).TERTIPOFATURAMENTO()->IsNull()) {
        MensagemErro(QStringLiteral("Selecione o Tipo de Faturamento!"), QStringLiteral("Atenção"));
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
    setWindowTitle(QStringLiteral("Manutenção - Departamentos do Núcleo"));
    setObjectName(QStringLiteral("frmNucDepartamentoManut"));
    Campos(3)
        .Campo({QStringLiteral("DEPCODIGO"), QStringLiteral("Código")})
        .Campo({QStringLiteral("DEPNOME"), QStringLiteral("Departamento")}, 2);
    Campos().Monta();
    margensFilhoNucleo(Panel2);
    if (auto* c = Campos().Controle<qv::ui::TDBEdit>(QStringLiteral("DEPCODIGO")))
        c->setReadOnly(true);
    Exige({{QStringLiteral("DEPNOME"), QStringLiteral("Nome do Departamento inválido!")}});
    ReabreAoInserir(QStringLiteral("NUCCODIGO"));
    resize(480, 120);
}

// --- RPS series ----------------------------------------------------------------------

TfrmCadSerieRPS::TfrmCadSerieRPS(QWidget* parent, TClientDataSet* serie) : TfrmPadraoFilho(parent, serie, serie)
{
    setWindowTitle(QStringLiteral("Serie de RPS"));
    setObjectName(QStringLiteral("frmCadSerieRPS"));
    Campos(3)
        .Campo({QStringLiteral("RPSSERIE"), QStringLiteral("Série")})
        .Campo({QStringLiteral("RPSNUMERO"), QStringLiteral("Número do RPS")})
        .Campo({QStringLiteral("SERTIPODOC"), QStringLiteral("Tipo de Documento"), 12, {}, TipoCampo::Lista,
            {QStringLiteral("NFSe"), QStringLiteral("Carta"), QStringLiteral("Outros")}});
    Campos().Monta();
    margensFilhoNucleo(Panel2);
    if (auto* c = Campos().Controle<qv::ui::TDBComboBox>(QStringLiteral("SERTIPODOC"))) {
        c->SetStyleList(true);
        c->DataLink().Reset();
    }
    Exige({{QStringLiteral("RPSNUMERO"), QStringLiteral("Número inválido!")},
        {QStringLiteral("RPSSERIE"), QStringLiteral("Série de RPS inválido!")},
        {QStringLiteral("SERTIPODOC"), QStringLiteral("Tipo de Documento inválido!")}});
    ReabreAoInserir(QStringLiteral("RPSSERIE"));
    resize(460, 120);
}

// --- The professionals' picker ---------------------------------------------------------

TfrmPesqPrestadorNucleo::TfrmPesqPrestadorNucleo(
    QWidget* parent, TClientDataSet* profissionais, TClientDataSet* servicos)
    : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmPesqPrestadorNucleo"));
    setWindowTitle(QStringLiteral("Pesquisa - Prestador de Serviço"));
    dsProfissionais_ = new TDataSource(profissionais, this);
    dsServicos_ = new TDataSource(servicos, this);
    auto* lay = new QVBoxLayout(this);
    grdProfissionais = new qv::ui::TDBGrid(this);
    grdProfissionais->setObjectName(QStringLiteral("grdProfissionais"));
    grdProfissionais->SetDataSource(dsProfissionais_);
    grdProfissionais->AddColumn(QStringLiteral("PRONOME"), QStringLiteral("Profissional"), 320);
    grdProfissionais->AddColumn(QStringLiteral("PROCNPJ"), QStringLiteral("CNPJ/CPF"), 160);
    lay->addWidget(grdProfissionais, 2);
    lay->addWidget(new QLabel(QStringLiteral("Serviços"), this));
    grdServicos = new qv::ui::TDBGrid(this);
    grdServicos->setObjectName(QStringLiteral("grdServicos"));
    grdServicos->SetDataSource(dsServicos_);
    grdServicos->AddColumn(QStringLiteral("SERSERVICO"), QStringLiteral("Serviço"), 400);
    lay->addWidget(grdServicos, 1);
    auto* lb = new QHBoxLayout;
    lb->addStretch(1);
    btnOK = BotaoPadrao(this, "btnOK", QStringLiteral("OK"), 1, QColor(0x2E, 0x7D, 0x32));
    btnCancelar = BotaoPadrao(this, "btnCancelar", QStringLiteral("Cancelar"), 1);
    lb->addWidget(btnOK);
    lb->addWidget(btnCancelar);
    lay->addLayout(lb);
    connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(grdProfissionais, &qv::ui::TDBGrid::OnDblClick, this, [this] { SetModalResult(mrOk); });
    connect(grdServicos, &qv::ui::TDBGrid::OnDblClick, this, [this] { SetModalResult(mrOk); });
    resize(560, 420);
}

#include "registry/nucleo/nucleofilhos.h"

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

void ReabreConjunto(TClientDataSet* conjunto, const QString& chave)
{
    const QVariant valor
        = conjunto->Active() && !conjunto->IsEmpty() ? conjunto->FieldByName(chave)->Value() : QVariant();
    conjunto->Close();
    conjunto->Open();
    if (!valor.isNull())
        conjunto->Locate(chave, valor);
}

void PostaComMestres(TClientDataSet* conjunto)
{
    for (TClientDataSet* ds = conjunto; ds; ds = ds->DataSetField() ? ds->DataSetField()->DataSet() : nullptr)
        if (EmEdicao(ds))
            ds->Post();
}

// --- TfrmNucFilho ------------------------------------------------------------------

TfrmNucFilho::TfrmNucFilho(QWidget* parent, const QString& titulo, TClientDataSet* linha, TClientDataSet* aplica)
    : TfrmPadrao(parent), linha_(linha), aplica_(aplica)
{
    setWindowTitle(titulo);
    dsLinha = new TDataSource(linha, this);
    dsLinha->setObjectName(QStringLiteral("dsLinha"));
    auto* lay = new QVBoxLayout(this);
    pnlCampos = PainelPadrao(this, "pnlCampos");
    new QVBoxLayout(pnlCampos);
    pnlCampos->layout()->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(pnlCampos, 1);
    QWidget* pnlBotoes = PainelPadrao(this, "pnlBotoes");
    auto* lb = new QHBoxLayout(pnlBotoes);
    lb->setContentsMargins(0, 6, 0, 0);
    qv::registry::BotoesGravarCancelar(BotaoPadrao, pnlBotoes, lb, btnGravar, btnCancelar);
    lay->addWidget(pnlBotoes);
    connect(btnGravar, &QPushButton::clicked, this, [this] { Protegido([this] { btnGravarClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { Protegido([this] { btnCancelarClick(); }); });
}

TfrmNucFilho::~TfrmNucFilho() = default;

TPainelCampos& TfrmNucFilho::Campos()
{
    if (!campos_)
        campos_ = std::make_unique<TPainelCampos>(pnlCampos, dsLinha, 3);
    return *campos_;
}

QString TfrmNucFilho::texto(const QString& campo) const
{
    qv::data::TField* f = linha_->FindField(campo);
    return f ? f->AsString().trimmed() : QString();
}

bool TfrmNucFilho::falha(const QString& campo, const QString& mensagem)
{
    MensagemErro(mensagem, QStringLiteral("Atenção"));
    if (campos_)
        if (QWidget* w = campos_->Controle(campo))
            w->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TfrmNucFilho::exigeTextos(std::initializer_list<std::pair<const char*, const char*>> campos)
{
    for (const auto& [campo, mensagem] : campos)
        if (texto(QLatin1String(campo)).isEmpty())
            return falha(QLatin1String(campo), QString::fromUtf8(mensagem));
    return true;
}

void TfrmNucFilho::btnGravarClick()
{
    NormalizaEdits();
    if (EmEdicao(linha_))
        dsLinha->updateData();
    if (!Valida())
        return;
    const bool inserindo = linha_->State() == DataSetState::Insert;
    PostaComMestres(linha_);
    const bool novo = inserindo || linha_->GetUpdateStatus() == qv::data::UpdateStatus::Inserted;
    aplica_->ApplyUpdates(0);
    if (aplica_->ChangeCount() > 0)
        return; // refused: the reconcile box told why; the row stays here to be corrected
    // Read again, so that a new row carries the key the server gave it.
    if (novo)
        ReabreConjunto(aplica_, aplica_ == linha_ ? QStringLiteral("RPSSERIE") : QStringLiteral("NUCCODIGO"));
    SetModalResult(mrOk);
}

void TfrmNucFilho::btnCancelarClick()
{
    SetModalResult(mrCancel);
}

void TfrmNucFilho::Descarta()
{
    // The row's edit, and what a refused apply left pending: the set held no
    // other pending change when the dialog opened (the caller saved it first).
    if (EmEdicao(linha_))
        linha_->Cancel();
    if (EmEdicao(aplica_))
        aplica_->Cancel();
    aplica_->CancelUpdates();
}

int TfrmNucFilho::Executa()
{
    const int r = ShowModal();
    if (r != mrOk)
        Descarta();
    return r;
}

// --- Registrations ---------------------------------------------------------------------

TfrmNucRegistroCadastro::TfrmNucRegistroCadastro(QWidget* parent, TClientDataSet* registro, TClientDataSet* nucleo)
    : TfrmNucFilho(parent, QStringLiteral("Manutenção - Registros do Núcleo"), registro, nucleo)
{
    setObjectName(QStringLiteral("frmNucRegistroCadastro"));
    Campos()
        .Campo({QStringLiteral("REGORGAO"), QStringLiteral("Orgão")})
        .Campo({QStringLiteral("REGNUMERO"), QStringLiteral("Número")})
        .Campo({QStringLiteral("REGESTADO"), QStringLiteral("UF"), 4})
        .Quebra()
        .Campo({QStringLiteral("REGPPRA"), QStringLiteral("PPRA/Laudo"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}})
        .Campo({QStringLiteral("REGPCMSO"), QStringLiteral("PCMSO"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}});
    Campos().Monta();
    resize(460, 170);
}

void TfrmNucRegistroCadastro::showEvent(QShowEvent* e)
{
    TfrmNucFilho::showEvent(e);
    QTimer::singleShot(0, this, [this] {
        if (QWidget* w = Campos().Controle(QStringLiteral("REGORGAO")))
            w->setFocus(Qt::OtherFocusReason);
    });
}

bool TfrmNucRegistroCadastro::Valida()
{
    return exigeTextos({{"REGORGAO", "Orgão inválido!"}, {"REGNUMERO", "Número de Registro inválido!"},
        {"REGESTADO", "Estado de Registo inválido!"}});
}

void TfrmNucRegistroCadastro::Descarta()
{
    // The núcleo row's pending change goes with the nested row's.
    TfrmNucFilho::Descarta();
    if (EmEdicao(aplica_))
        aplica_->Cancel();
}

// --- Attendance posts -----------------------------------------------------------------

TfrmPAtendimentoManut::TfrmPAtendimentoManut(
    QWidget* parent, TClientDataSet* posto, TClientDataSet* nucleo, TClientDataSet* tiposEndereco)
    : TfrmNucFilho(parent, QStringLiteral("Manutenção - Posto de Atendimento"), posto, nucleo)
{
    setObjectName(QStringLiteral("frmPAtendimentoManut"));
    dsTipoEndereco_ = new TDataSource(tiposEndereco, this);
    auto* rgTipo = RadiosDoCampo(pnlCampos, dsLinha, QStringLiteral("PATTIPOAGENDA"), QStringLiteral("Tipo"),
        {QStringLiteral("Horário"), QStringLiteral("Chegada")}, {QStringLiteral("1"), QStringLiteral("2")});
    Campos()
        .Campo({QStringLiteral("PATCODIGO"), QStringLiteral("Código")})
        .Campo({QStringLiteral("PATNOME"), QStringLiteral("Posto de Atendimento")}, 2)
        .Campo({QStringLiteral("PATATIVO"), QStringLiteral("Ativo"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}})
        .Campo({QStringLiteral("PATCEP"), QStringLiteral("CEP"), 10, QStringLiteral("99999-999;0;_")})
        .Widget(QStringLiteral("Tipo Endereço"),
            ListaDoCampo(
                pnlCampos, dsLinha, QStringLiteral("PATTIPOEND"), dsTipoEndereco_, QStringLiteral("ENDDESCRICAO")))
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
    if (auto* c = Campos().Controle<qv::ui::TDBEdit>(QStringLiteral("PATCODIGO")))
        c->setReadOnly(true);
    resize(640, 480);
}

bool TfrmPAtendimentoManut::Valida()
{
    return exigeTextos({{"PATNOME", "Posto de Atendimento inválido!"}});
}

void TfrmPAtendimentoManut::Descarta()
{
    TfrmNucFilho::Descarta();
    if (EmEdicao(aplica_))
        aplica_->Cancel();
    aplica_->CancelUpdates();
}

// --- Days off of a post -----------------------------------------------------------------

TfrmPAIndisponibilidade::TfrmPAIndisponibilidade(QWidget* parent, TClientDataSet* dia, TClientDataSet* nucleo)
    : TfrmNucFilho(parent, QStringLiteral("Cadastro de Indisponibilidade"), dia, nucleo)
{
    setObjectName(QStringLiteral("frmPAIndisponibilidade"));
    Campos()
        .Campo({QStringLiteral("DISDATA"), QStringLiteral("Data"), 0, {}, TipoCampo::Data})
        .Campo({QStringLiteral("DISHORAINI"), QStringLiteral("Hora Inicial"), 6, QStringLiteral("99:99;1;_")})
        .Campo({QStringLiteral("DISHORAFIN"), QStringLiteral("Hora Final"), 6, QStringLiteral("99:99;1;_")});
    Campos().Monta();
    resize(420, 130);
}

void TfrmPAIndisponibilidade::Descarta()
{
    TfrmNucFilho::Descarta();
    if (EmEdicao(aplica_))
        aplica_->Cancel();
    aplica_->CancelUpdates();
}

// --- Audiometers ---------------------------------------------------------------------

TfrmNucAudiometroCadastro::TfrmNucAudiometroCadastro(
    QWidget* parent, TClientDataSet* audiometro, TClientDataSet* nucleo)
    : TfrmNucFilho(parent, QStringLiteral("Cadastro de Audiômetro"), audiometro, nucleo)
{
    setObjectName(QStringLiteral("frmNucAudiometroCadastro"));
    Campos()
        .Campo({QStringLiteral("AUDNOME"), QStringLiteral("Nome"), 40}, 2)
        .Campo({QStringLiteral("AUDAFERICAO"), QStringLiteral("Data Aferição"), 0, {}, TipoCampo::Data});
    Campos().Monta();
    resize(520, 130);
}

bool TfrmNucAudiometroCadastro::Valida()
{
    if (!exigeTextos({{"AUDNOME", "Nome do Aparelho Audiômetro inválido!"}}))
        return false;
    if (linha_->FieldByName(QStringLiteral("AUDAFERICAO"))->IsNull())
        return falha(QStringLiteral("AUDAFERICAO"), QStringLiteral("Data da Aferição inválida!"));
    return true;
}

void TfrmNucAudiometroCadastro::Descarta()
{
    TfrmNucFilho::Descarta();
    if (EmEdicao(aplica_))
        aplica_->Cancel();
}

// --- Third parties of the núcleo ---------------------------------------------------------

TfrmNucTerceiro::TfrmNucTerceiro(QWidget* parent, TClientDataSet* terceiro, TClientDataSet* nucleo,
    TClientDataSet* tiposEndereco, TClientDataSet* tiposTelefone)
    : TfrmNucFilho(parent, QStringLiteral("Cadastro de Terceiros"), terceiro, nucleo)
{
    setObjectName(QStringLiteral("frmNucTerceiro"));
    dsTipoEndereco_ = new TDataSource(tiposEndereco, this);
    dsTipoTelefone_ = new TDataSource(tiposTelefone, this);
    auto* rg
        = RadiosDoCampo(pnlCampos, dsLinha, QStringLiteral("TERTIPOFATURAMENTO"), QStringLiteral("Tipo de faturamento"),
            {QStringLiteral("Administrado"), QStringLiteral("Avulso")}, {QStringLiteral("0"), QStringLiteral("1")});
    Campos()
        .Campo({QStringLiteral("TERCODIGO"), QStringLiteral("Código")})
        .Campo({QStringLiteral("EMPCODIGO"), QStringLiteral("Cód. Empresa")})
        .Quebra()
        .Campo({QStringLiteral("TERNOME"), QStringLiteral("Razão Social")}, 2)
        .Campo({QStringLiteral("TERCNPJ"), QStringLiteral("CNPJ"), 20, QStringLiteral("99.999.999/9999-99;0;_")})
        .Widget(QString(), rg, 3)
        .Widget(QStringLiteral("Tipo de Endereço"),
            ListaDoCampo(
                pnlCampos, dsLinha, QStringLiteral("TERTIPOENDERECO"), dsTipoEndereco_, QStringLiteral("ENDDESCRICAO")))
        .Campo({QStringLiteral("TERENDERECO"), QStringLiteral("Endereço")}, 2)
        .Campo({QStringLiteral("TERENDERECONUM"), QStringLiteral("Número")})
        .Campo({QStringLiteral("TERCOMPLEMENTO"), QStringLiteral("Complemento")})
        .Campo({QStringLiteral("TERBAIRRO"), QStringLiteral("Bairro")})
        .Campo({QStringLiteral("TERCIDADE"), QStringLiteral("Cidade")})
        .Campo({QStringLiteral("TERCEP"), QStringLiteral("CEP"), 10, QStringLiteral("99999-999;0;_")})
        .Quebra()
        .Widget(QStringLiteral("Tipo de Telefone"),
            ListaDoCampo(
                pnlCampos, dsLinha, QStringLiteral("TERTIPOTEL1"), dsTipoTelefone_, QStringLiteral("TELDESCRICAO")))
        .Campo({QStringLiteral("TERTIPODDD1"), QStringLiteral("DDD"), 3})
        .Campo({QStringLiteral("TERTELEFONE1"), QStringLiteral("Telefone"), 10})
        .Widget(QStringLiteral("Tipo de Telefone"),
            ListaDoCampo(
                pnlCampos, dsLinha, QStringLiteral("TERTIPOTEL2"), dsTipoTelefone_, QStringLiteral("TELDESCRICAO")))
        .Campo({QStringLiteral("TERTIPODDD2"), QStringLiteral("DDD"), 3})
        .Campo({QStringLiteral("TERTELEFONE2"), QStringLiteral("Telefone"), 10});
    Campos().Monta();
    for (const char* c : {"TERCODIGO", "EMPCODIGO"})
        if (auto* e = Campos().Controle<qv::ui::TDBEdit>(QString::fromLatin1(c)))
            e->setReadOnly(true);
    resize(640, 420);
}

bool TfrmNucTerceiro::Valida()
{
    if (!exigeTextos({{"TERNOME", "Digite a Razão Social da Empresa"}}))
        return false;
    if (linha_->FieldByName(QStringLiteral("TERTIPOFATURAMENTO"))->IsNull()) {
        MensagemErro(QStringLiteral("Selecione o Tipo de Faturamento!"), QStringLiteral("Atenção"));
        if (auto* rg = findChild<qv::ui::TDBRadioGroup*>(QStringLiteral("rgTERTIPOFATURAMENTO")))
            rg->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void TfrmNucTerceiro::Descarta()
{
    TfrmNucFilho::Descarta();
    if (EmEdicao(aplica_))
        aplica_->Cancel();
}

// --- Departments ---------------------------------------------------------------------

TfrmNucDepartamentoManut::TfrmNucDepartamentoManut(
    QWidget* parent, TClientDataSet* departamento, TClientDataSet* nucleo)
    : TfrmNucFilho(parent, QStringLiteral("Manutenção - Departamentos do Núcleo"), departamento, nucleo)
{
    setObjectName(QStringLiteral("frmNucDepartamentoManut"));
    Campos()
        .Campo({QStringLiteral("DEPCODIGO"), QStringLiteral("Código")})
        .Campo({QStringLiteral("DEPNOME"), QStringLiteral("Departamento")}, 2);
    Campos().Monta();
    if (auto* c = Campos().Controle<qv::ui::TDBEdit>(QStringLiteral("DEPCODIGO")))
        c->setReadOnly(true);
    resize(480, 120);
}

bool TfrmNucDepartamentoManut::Valida()
{
    return exigeTextos({{"DEPNOME", "Nome do Departamento inválido!"}});
}

void TfrmNucDepartamentoManut::Descarta()
{
    TfrmNucFilho::Descarta(); // the department row only
}

// --- RPS series ----------------------------------------------------------------------

TfrmCadSerieRPS::TfrmCadSerieRPS(QWidget* parent, TClientDataSet* serie)
    : TfrmNucFilho(parent, QStringLiteral("Serie de RPS"), serie, serie)
{
    setObjectName(QStringLiteral("frmCadSerieRPS"));
    Campos()
        .Campo({QStringLiteral("RPSSERIE"), QStringLiteral("Série")})
        .Campo({QStringLiteral("RPSNUMERO"), QStringLiteral("Número do RPS")})
        .Campo({QStringLiteral("SERTIPODOC"), QStringLiteral("Tipo de Documento"), 12, {}, TipoCampo::Lista,
            {QStringLiteral("NFSe"), QStringLiteral("Carta"), QStringLiteral("Outros")}});
    Campos().Monta();
    if (auto* c = Campos().Controle<qv::ui::TDBComboBox>(QStringLiteral("SERTIPODOC"))) {
        c->SetStyleList(true);
        c->DataLink().Reset();
    }
    resize(460, 120);
}

bool TfrmCadSerieRPS::Valida()
{
    return exigeTextos({{"RPSNUMERO", "Número inválido!"}, {"RPSSERIE", "Série de RPS inválido!"},
        {"SERTIPODOC", "Tipo de Documento inválido!"}});
}

void TfrmCadSerieRPS::Descarta()
{
    TfrmNucFilho::Descarta();
    linha_->CancelUpdates();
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

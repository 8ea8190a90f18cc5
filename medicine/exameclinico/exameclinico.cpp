#include "medicine/exameclinico/exameclinico.h"

#include "core/admin/usuariomaster.h"
#include "core/contratos/medicina.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/acesso.h"
#include "core/forms/padraocadastro.h"
#include "core/registro/telas.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/session/sessao.h"
#include "core/util/datas.h"
#include "core/util/excecao.h"
#include "core/util/mensagens.h"
#include "medicine/comum/movimentacao.h"
#include "medicine/datamodules/ArqClinico.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/pagecontrol.h"
#include "registry/profissional/comum.h"
#include "registry/profissional/pesquisas.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::registry::Reabre;
using namespace qv::ui;
namespace medicina = qv::contratos::medicina;

namespace {

const QString kCR = QStringLiteral("\r");

TClientDataSet* funcionario()
{
    return dmArqClinico->cdsFuncionario;
}
TClientDataSet* exame()
{
    return dmArqClinico->cdsExaClinico;
}
qv::data::TField* campo(TClientDataSet* ds, const char* nome)
{
    return ds->FieldByName(QLatin1String(nome));
}
bool editando(const TClientDataSet* ds)
{
    return ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert;
}
void edita(TClientDataSet* ds)
{
    if (!editando(ds))
        ds->Edit();
}
bool temLinhaExame(const TClientDataSet* ds)
{
    return ds && ds->Active() && !ds->IsEmpty();
}

// Posts the exam, the anamnesis and the employee and sends the employee with
// his nested records; false when the server refused (the module showed why).
bool aplicaFuncionario()
{
    for (TClientDataSet* ds : {dmArqClinico->cdsExaClinico, dmArqClinico->cdsFunAnamnese})
        if (ds->Active())
            ds->CheckBrowseMode();
    funcionario()->CheckBrowseMode();
    return funcionario()->ApplyUpdates(0) == 0;
}

// A bound edit of the exam.
TDBEdit* edit(QWidget* pai, TDataSource* fonte, const char* nome, const char* campo, int largura = 0)
{
    auto* e = new TDBEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->SetDataSource(fonte);
    e->SetDataField(QLatin1String(campo));
    if (largura > 0)
        e->setMaximumWidth(largura);
    return e;
}
TDBMemo* memo(QWidget* pai, TDataSource* fonte, const char* nome, const char* campo, bool maiusculas)
{
    auto* m = new TDBMemo(pai);
    m->setObjectName(QLatin1String(nome));
    m->SetDataSource(fonte);
    m->SetDataField(QLatin1String(campo));
    if (maiusculas)
        m->SetCharCase(TEditCharCase::ecUpperCase);
    return m;
}
TDBCheckBox* marca(QWidget* pai, TDataSource* fonte, const char* nome, const QString& caption, const char* campo)
{
    auto* c = new TDBCheckBox(caption, pai);
    c->setObjectName(QLatin1String(nome));
    c->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    c->SetDataSource(fonte);
    c->SetDataField(QLatin1String(campo));
    return c;
}
TDBRadioGroup* radios(QWidget* pai, TDataSource* fonte, const char* nome, const QString& caption, const char* campo,
    const QStringList& itens, const QStringList& valores)
{
    auto* r = new TDBRadioGroup(caption, pai);
    r->setObjectName(QLatin1String(nome));
    r->SetItems(itens);
    r->SetValues(valores);
    r->SetColumns(itens.size());
    r->SetDataSource(fonte);
    r->SetDataField(QLatin1String(campo));
    return r;
}
TDBRadioGroup* radioSimNao(
    QWidget* pai, TDataSource* fonte, const char* nome, const QString& caption, const char* campo)
{
    return radios(pai, fonte, nome, caption, campo, {QStringLiteral("Sim"), QStringLiteral("Não")}, {"1", "0"});
}
TDBComboBox* lista(QWidget* pai, TDataSource* fonte, const char* nome, const char* campo, const QStringList& itens,
    bool soEscolha = false)
{
    auto* c = new TDBComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    c->SetItems(itens);
    if (soEscolha)
        c->SetStyleList(true);
    c->SetDataSource(fonte);
    c->SetDataField(QLatin1String(campo));
    return c;
}
QLabel* rotulo(QWidget* pai, const QString& texto, const char* nome = nullptr)
{
    auto* l = new QLabel(texto, pai);
    if (nome)
        l->setObjectName(QLatin1String(nome));
    return l;
}

const QStringList kMeses
    = {QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"), QStringLiteral("Abril"),
        QStringLiteral("Maio"), QStringLiteral("Junho"), QStringLiteral("Julho"), QStringLiteral("Agosto"),
        QStringLiteral("Setembro"), QStringLiteral("Outubro"), QStringLiteral("Novembro"), QStringLiteral("Dezembro")};

// The physical exam's fields with their proposed phrase; the "Nada Constatado"
// text of each (empty: left as it is).
struct CampoFisico {
    const char* campo;
    const char* rotulo;
    const char* proposta;
    const char* nada;
};
const CampoFisico kFisico[] = {
    {"FEAESTADOGERAL", "Estado Geral", "PACIENTE EM BOM ESTADO GERAL, SEM ALTERAÇÕES SIGNIFICATIVAS; ",
        "PACIENTE EM BOM ESTADO GERAL, SEM ALTERAÇÕES SIGNIFICATIVAS;"},
    {"FEACABECA", "Cabeça", "FORMA NORMAL E SEM ALTERAÇÕES;", "FORMA NORMAL E SEM ALTERAÇÕES;"},
    {"FEATRONCO", "Tronco", "NADA CONSTA;", "NADA CONSTA;"},
    {"FEAMEMBROINFERIOR", "Membros Inferiores", "AUSÊNCIA DE VASOS, VARIZES E/OU OUTRAS ALTERAÇÕES SIGNIFICATIVAS;",
        "AUSÊNCIA DE VASOS, VARIZES E/OU OUTRAS ALTERAÇÕES SIGNIFICATIVAS;"},
    {"FEAMEMBROSUPERIOR", "Membros Superiores", "AUSÊNCIA DE ALTERAÇÕES E/OU TENDINITE;",
        "AUSÊNCIA DE ALTERAÇÕES E/OU TENDINITE;"},
    {"FEAACUIDADEVISUAL", "Acuidade Visual", "NADA  DIGNO DE NOTA", ""},
    {"FEACORACAO", "Coração", "RITMO CARDÍACO REGULAR, DOIS TEMPOS, BULHOS NORMOFONÉTICAS;",
        "RITMO CARDÍACO REGULAR, DOIS TEMPOS, BULHOS NORMOFONÉTICAS;"},
    {"FEAPULMAO", "Pulmões", "MURMÚRIO VESICULAR BILATERAL, AUSÊNCIA DE RONCOS E SIBILO;",
        "MURMÚRIO VESICULAR BILATERAL, AUSÊNCIA DE RONCOS E SIBILO;"},
    {"FEACICCIRUGICA", "Cicatrizes Cirúrgicas", "NADA  DIGNO DE NOTA", "NADA DIGNO DE NOTA"},
};

const QColor kVermelhoAlarme(255, 91, 91);

QString textoEquilibrio(const QVariant& resultado)
{
    return kCR + QStringLiteral("TESTE DE EQUILÍBRIO ")
        + (resultado.toInt() == 1 ? QStringLiteral("COM ALTERAÇÕES") : QStringLiteral("SEM ALTERAÇÕES"))
        + QStringLiteral(";");
}

} // namespace

namespace qv::medicine {

QString AdicionaRecomendacao(const QString& texto, const QString& caption)
{
    if (texto.contains(caption))
        return texto;
    if (texto.trimmed().isEmpty())
        return caption;
    return texto.trimmed() + QStringLiteral("\r\n") + caption;
}

QString RemoveRecomendacao(const QString& texto, const QString& caption)
{
    QString t = texto;
    return t.remove(caption);
}

} // namespace qv::medicine

// ============================================================ administrative data

TfrmFunExaClinicoSelMedico::TfrmFunExaClinicoSelMedico(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmFunExaClinicoSelMedico"));
    SetCaption(QStringLiteral("Dados Administrativo do Exame Clínico"));
    resize(620, 360);
    TDataSource* fonte = dmArqClinico->dsExaClinico;
    auto* g = new QGridLayout;
    g->addWidget(rotulo(this, QStringLiteral("Médico")), 0, 0);
    edtProCodigo = edit(this, fonte, "edtProCodigo", "PROCODIGO", 90);
    btnPesqMedico = BotaoPadrao(this, "btnPesqMedico", QStringLiteral("..."), 1, {}, false);
    LigaBotao(ComoBotao(btnPesqMedico), this, &TfrmFunExaClinicoSelMedico::btnPesqMedicoClick);
    btnPesqMedico->setMaximumWidth(32);
    edtProNome = edit(this, fonte, "edtProNome", "PRONOME");
    edtProNome->setReadOnly(true);
    auto* linhaMedico = new QHBoxLayout;
    linhaMedico->addWidget(edtProCodigo);
    linhaMedico->addWidget(btnPesqMedico);
    linhaMedico->addWidget(edtProNome, 1);
    g->addLayout(linhaMedico, 0, 1, 1, 3);
    lblDataCadastro = rotulo(this, QStringLiteral("Data de Cadastro"), "lblDataCadastro");
    lblDataExame = rotulo(this, QStringLiteral("Data do Exame"), "lblDataExame");
    deDataCadastro = new TDBDateEdit(this);
    deDataCadastro->setObjectName(QStringLiteral("deDataCadastro"));
    deDataCadastro->SetDataSource(fonte);
    deDataCadastro->SetDataField(QStringLiteral("FEADATA"));
    deDataExame = new TDBDateEdit(this);
    deDataExame->setObjectName(QStringLiteral("deDataExame"));
    deDataExame->SetDataSource(fonte);
    deDataExame->SetDataField(QStringLiteral("FEADATAREALIZADO"));
    g->addWidget(lblDataCadastro, 1, 0);
    g->addWidget(deDataCadastro, 1, 1);
    g->addWidget(lblDataExame, 1, 2);
    g->addWidget(deDataExame, 1, 3);
    g->addWidget(rotulo(this, QStringLiteral("Médico Coordenador")), 2, 0);
    edtMedicoCoordenador = edit(this, fonte, "edtMedicoCoordenador", "FEAMEDICOCOORDENADOR");
    edtMedicoCoordenador->setReadOnly(true);
    g->addWidget(edtMedicoCoordenador, 2, 1, 1, 3);
    rgTipoExame = radios(this, fonte, "rgTipoExame", QStringLiteral("Tipo de Exame"), "FEATIPOEXAME",
        {QStringLiteral("Admissional"), QStringLiteral("Periódico"), QStringLiteral("Demissional"),
            QStringLiteral("Mudança de Função"), QStringLiteral("Retorno ao Trabalho")},
        {"1", "2", "3", "4", "5"});
    rgTipoExame->SetColumns(3);
    g->addWidget(rgTipoExame, 3, 0, 1, 4);
    chkExameAnterior = marca(this, fonte, "chkExameAnterior",
        QStringLiteral("Recuperar datas de exames complementares anterior"), "FEAEXAMEANTERIOR");
    g->addWidget(chkExameAnterior, 4, 0, 1, 4);

    btnRelacionarExames = Botao(this, "btnRelacionarExames", QStringLiteral("Relacionar Exames Complementares"), 1,
        &TfrmFunExaClinicoSelMedico::btnRelacionarExamesClick);
    btnAnamnese
        = Botao(this, "btnAnamnese", QStringLiteral("Anamnese"), 1, &TfrmFunExaClinicoSelMedico::btnAnamneseClick);
    btnAnamnese->hide();
    btnContinuar = Botao(this, "btnContinuar", QStringLiteral("Continuar Cadastro"), 1,
        &TfrmFunExaClinicoSelMedico::btnContinuarClick, CorBotaoNovo());
    btnGravar = Botao(
        this, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmFunExaClinicoSelMedico::btnGravarClick, CorBotaoGravar());
    btnCancelar
        = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmFunExaClinicoSelMedico::btnCancelarClick);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnRelacionarExames);
    botoes->addWidget(btnAnamnese);
    botoes->addStretch(1);
    botoes->addWidget(btnContinuar);
    botoes->addWidget(btnGravar);
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(12, 10, 12, 10);
    l->addLayout(g);
    l->addStretch(1);
    l->addLayout(botoes);

    connect(deDataCadastro, &TDBDateEdit::OnExit, this, [this] { Protegido([this] { deDataCadastroExit(); }); });
    AoDuploClique(lblDataCadastro, [this] { lblDataDblClick(); });
    AoDuploClique(lblDataExame, [this] { lblDataDblClick(); });
}

void TfrmFunExaClinicoSelMedico::FormKeyPress(QObject* sender, QChar& key)
{
    if (key == QLatin1Char('\r') && edtProCodigo->hasFocus())
        Protegido([this] { edtProCodigoKeyPress(); });
    TfrmPadrao::FormKeyPress(sender, key);
}

QVariant TfrmFunExaClinicoSelMedico::profissionalLogado()
{
    TClientDataSet* u = dmArqCadastroGeral->cdsUsuario;
    u->Close();
    u->Params().ParamByName(QStringLiteral("TIPOPARAMETRO")).SetValue(3);
    u->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetValue(Sessao.NucCodigo);
    u->Params().ParamByName(QStringLiteral("TIPOPARAMETRO2")).SetValue(2);
    u->Params().ParamByName(QStringLiteral("USUCODIGO")).SetValue(Sessao.UsuCodigo);
    u->Open();
    if (!temLinhaExame(u))
        return {};
    return u->FieldByName(QStringLiteral("PROCODIGO"))->Value();
}

bool TfrmFunExaClinicoSelMedico::PermissaoEdicao()
{
    const auto nivel = NivelAcesso(QLatin1String(kTelaEdicaoExameClinico));
    if (nivel && (nivel->NIVOPERA == 1 || campo(exame(), "FEAANAMNESE")->AsString().isEmpty()))
        return true;
    const QVariant pro = profissionalLogado();
    return pro.isValid() && !pro.isNull() && pro.toInt() == campo(exame(), "PROCODIGO")->AsInteger();
}

bool TfrmFunExaClinicoSelMedico::FaturamentoLiberado()
{
    qv::data::TField* data = campo(exame(), "FEADATA");
    if (data->IsNull())
        return true;
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    return proxy.Faturamento(campo(funcionario(), "EMPCODIGO")->AsInteger(), data->AsDateTime()) != QLatin1String("N");
}

void TfrmFunExaClinicoSelMedico::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    btnRelacionarExames->setEnabled(dmArqClinico->ExamesDisponiveis(
        1, campo(exame(), "FEACODIGO")->AsInteger(), campo(exame(), "FEADATAREALIZADO")->AsDateTime()));
    const bool p = PermissaoEdicao();
    const bool b = p && FaturamentoLiberado();
    for (QWidget* w : std::initializer_list<QWidget*>{
             edtProCodigo, btnPesqMedico, btnAnamnese, btnContinuar, rgTipoExame, chkExameAnterior})
        w->setEnabled(p);
    deDataCadastro->setEnabled(b);
    deDataExame->setEnabled(b);
}

void TfrmFunExaClinicoSelMedico::edtProCodigoKeyPress()
{
    edtProCodigo->DataLink().UpdateRecord();
    const QString codigo = edtProCodigo->text().trimmed();
    if (codigo.isEmpty())
        return;
    TClientDataSet* pro = dmArqConsulta->DataSet(QStringLiteral("cdsEmpProfissional"));
    Reabre(pro, {{"EMPCODIGO", campo(funcionario(), "EMPCODIGO")->AsInteger()}});
    if (pro->Locate(QStringLiteral("PROCODIGO"), codigo.toInt())) {
        edita(exame());
        campo(exame(), "PRONOME")->SetValue(pro->FieldByName(QStringLiteral("PRONOME"))->Value());
    }
}

void TfrmFunExaClinicoSelMedico::btnPesqMedicoClick()
{
    TClientDataSet* pro = dmArqConsulta->DataSet(QStringLiteral("cdsEmpProfissional"));
    Reabre(pro, {{"EMPCODIGO", campo(funcionario(), "EMPCODIGO")->AsInteger()}});
    TfrmPesqEmpMedico pesquisa(nullptr);
    pesquisa.EmpCodigo = campo(funcionario(), "EMPCODIGO")->AsInteger();
    if (pesquisa.ShowModal() != mrOk || !temLinhaExame(pro))
        return;
    const int codigo = pro->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger();
    const QVariant nome = pro->FieldByName(QStringLiteral("PRONOME"))->Value();
    edita(exame());
    campo(exame(), "PROCODIGO")->SetAsInteger(codigo);
    if (PesquisaPostoAtendimentoProfissional(codigo) == mrOk)
        campo(exame(), "PRONOME")->SetValue(nome);
    edtProCodigo->setFocus();
    SelectNext();
}

void TfrmFunExaClinicoSelMedico::deDataCadastroExit()
{
    if (campo(exame(), "FEADATAREALIZADO")->IsNull() && !campo(exame(), "FEADATA")->IsNull()) {
        edita(exame());
        campo(exame(), "FEADATAREALIZADO")->SetValue(campo(exame(), "FEADATA")->Value());
    }
}

void TfrmFunExaClinicoSelMedico::btnRelacionarExamesClick()
{
    dmArqClinico->RecuperarExamesRetroativos(campo(exame(), "FEACODIGO")->AsInteger());
}

void TfrmFunExaClinicoSelMedico::btnAnamneseClick()
{
    TClientDataSet* an = dmArqClinico->cdsFunAnamnese;
    const QDate data = campo(exame(), "FEADATA")->AsDateTime().date();
    bool achou = false;
    for (an->First(); !an->Eof(); an->Next())
        if (an->FieldByName(QStringLiteral("FEADATA"))->AsDateTime().date() == data) {
            achou = true;
            break;
        }
    if (achou) {
        an->Edit();
    } else {
        an->Append();
        an->FieldByName(QStringLiteral("FEACODIGO"))->SetAsInteger(0);
        an->FieldByName(QStringLiteral("FEADATA"))->SetValue(campo(exame(), "FEADATA")->Value());
    }
    TfrmFunAnamnese(nullptr).ShowModal();
}

bool TfrmFunExaClinicoSelMedico::validaBasico(bool erro)
{
    for (QWidget* w : std::initializer_list<QWidget*>{edtProCodigo, deDataCadastro, deDataExame})
        if (auto* link = DataLinkOf(w))
            link->UpdateRecord();
    auto falha = [erro](const QString& texto, QWidget* foco) {
        if (erro)
            MensagemErro(texto, QStringLiteral("Atenção"));
        else
            MsgInformacao(texto);
        if (foco->isEnabled())
            foco->setFocus();
        return false;
    };
    if (campo(exame(), "FEATIPOEXAME")->IsNull() || campo(exame(), "FEATIPOEXAME")->AsInteger() < 1)
        return falha(QStringLiteral("Tipo de Exame inválido!"), rgTipoExame);
    if (campo(exame(), "PROCODIGO")->IsNull())
        return falha(QStringLiteral("Profissional inválido!"), edtProCodigo);
    if (campo(exame(), "FEADATA")->IsNull())
        return falha(QStringLiteral("Data Inválida!"), deDataCadastro);
    return true;
}

void TfrmFunExaClinicoSelMedico::btnContinuarClick()
{
    if (!validaBasico(true))
        return;
    if (deDataCadastro->isEnabled() && !FaturamentoLiberado()) {
        MensagemErro(
            QStringLiteral("Data do Exame Clínico incompativel com o último faturamento!"), QStringLiteral("Atenção"));
        deDataCadastro->setFocus();
        return;
    }
    const QVariant pro = profissionalLogado();
    edita(exame());
    campo(exame(), "FEAREVISADO")
        ->SetAsInteger(pro.isValid() && !pro.isNull() && pro.toInt() == campo(exame(), "PROCODIGO")->AsInteger());
    {
        TfrmFunExaClinico form(nullptr);
        form.ShowModal();
    }
    Close();
}

void TfrmFunExaClinicoSelMedico::btnGravarClick()
{
    int codigo = exame()->State() == DataSetState::Edit ? campo(exame(), "FEACODIGO")->AsInteger() : -1;
    if (!validaBasico(false))
        return;
    if (deDataCadastro->isEnabled() && !FaturamentoLiberado()) {
        MensagemErro(
            QStringLiteral("Data do Exame Clínico incompatível com o último faturamento!"), QStringLiteral("Atenção"));
        deDataCadastro->setFocus();
        return;
    }
    if (!aplicaFuncionario())
        return;
    if (codigo <= 0)
        codigo = campo(exame(), "FEACODIGO")->AsInteger();
    TClientDataSet* rec = dmArqClinico->cdsRecExameComplementar;
    if (rec->Active()) {
        const int fun = campo(funcionario(), "FUNCODIGO")->AsInteger();
        for (rec->First(); !rec->Eof(); rec->Next())
            dmArqClinico->GerarFunAso(codigo, rec->FieldByName(QStringLiteral("FEACODIGO"))->AsInteger(), fun);
        rec->EmptyDataSet();
    }
    SetModalResult(mrOk);
    Close();
}

void TfrmFunExaClinicoSelMedico::btnCancelarClick()
{
    for (TClientDataSet* ds : {exame(), dmArqClinico->cdsFunAnamnese, funcionario()})
        if (ds->Active() && editando(ds))
            ds->Cancel();
    if (funcionario()->ChangeCount() > 0)
        funcionario()->CancelUpdates();
    SetModalResult(mrCancel);
    Close();
}

void TfrmFunExaClinicoSelMedico::lblDataDblClick()
{
    if (deDataCadastro->isEnabled())
        return;
    if (!AutenticaUsuarioMaster())
        return;
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    const bool salvo = RegistraMovimentacaoComMotivo({campo(funcionario(), "EMPCODIGO")->AsInteger(),
        campo(funcionario(), "EMPRAZAOSOCIAL")->Value(), Sessao.MestreCodigo.toInt(), proxy.AcertaDataHora(),
        QStringLiteral("Alteração na Data de Realização do Exame Clínico do Funcionário ")
            + campo(funcionario(), "FUNNOME")->AsString() + QStringLiteral(", através da Senha Master pelo usuário ")
            + Sessao.MestreNome,
        QStringLiteral("Alteração na Data de Realização do Exame Complementar")});
    if (!salvo)
        return;
    deDataCadastro->setEnabled(true);
    deDataExame->setEnabled(true);
    deDataCadastro->setFocus();
}

// ============================================================ the exam form

TfrmFunExaClinico::TfrmFunExaClinico(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmFunExaClinico"));
    SetCaption(QStringLiteral("Exames Clínico"));
    resize(980, 700);
    TDataSource* fe = dmArqClinico->dsExaClinico;
    TDataSource* ff = dmArqClinico->dsFuncionario;
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(10, 8, 10, 8);

    // Header.
    auto* titulo = rotulo(this, QStringLiteral("FICHA CLÍNICA"), "lblFichaClinica");
    QFont ft = titulo->font();
    ft.setBold(true);
    ft.setPointSize(ft.pointSize() + 4);
    titulo->setFont(ft);
    titulo->setAlignment(Qt::AlignCenter);
    l->addWidget(titulo);
    auto* cab = new QGridLayout;
    auto valor = [this](const char* nome) {
        auto* v = rotulo(this, QString(), nome);
        QFont f = v->font();
        f.setBold(true);
        v->setFont(f);
        return v;
    };
    lblNome = valor("lblNome");
    lblEmpresa = valor("lblEmpresa");
    lblFuncao = valor("lblFuncao");
    lblTipoExame = valor("lblTipoExame");
    lblIdade = valor("lblIdade");
    lblTempoEmpresa = valor("lblTempoEmpresa");
    lblTempoFuncao = valor("lblTempoFuncao");
    cab->addWidget(rotulo(this, QStringLiteral("Nome:")), 0, 0);
    cab->addWidget(lblNome, 0, 1);
    cab->addWidget(rotulo(this, QStringLiteral("Empresa:")), 0, 2);
    cab->addWidget(lblEmpresa, 0, 3, 1, 3);
    cab->addWidget(rotulo(this, QStringLiteral("Função:")), 1, 0);
    cab->addWidget(lblFuncao, 1, 1);
    cab->addWidget(rotulo(this, QStringLiteral("Tipo de Exame:")), 1, 2);
    cab->addWidget(lblTipoExame, 1, 3);
    cab->addWidget(rotulo(this, QStringLiteral("Idade:")), 1, 4);
    cab->addWidget(lblIdade, 1, 5);
    cab->addWidget(rotulo(this, QStringLiteral("Tempo de Empresa:")), 2, 0);
    cab->addWidget(lblTempoEmpresa, 2, 1);
    cab->addWidget(rotulo(this, QStringLiteral("Tempo na Função:")), 2, 2);
    cbxMes = new TComboBox(this);
    cbxMes->setObjectName(QStringLiteral("cbxMes"));
    cbxMes->SetItems(kMeses);
    cbxMes->SetStyleList(true);
    speAno = new TSpinEdit(this);
    speAno->setObjectName(QStringLiteral("speAno"));
    speAno->setRange(1900, 2999);
    auto* tf = new QHBoxLayout;
    tf->addWidget(cbxMes);
    tf->addWidget(speAno);
    tf->addWidget(lblTempoFuncao, 1);
    cab->addLayout(tf, 2, 3, 1, 2);
    chkReferencia = marca(this, fe, "chkReferencia", QStringLiteral("Atendimento de Referência"), "FEAEXAREFERENCIA");
    cab->addWidget(chkReferencia, 2, 5);
    cab->setColumnStretch(1, 1);
    cab->setColumnStretch(3, 1);
    l->addLayout(cab);
    connect(cbxMes, &QComboBox::activated, this, [this] { Protegido([this] { cbxMesAnoChange(); }); });
    connect(speAno, &QSpinBox::valueChanged, this, [this] {
        if (!carregando_)
            Protegido([this] { cbxMesAnoChange(); });
    });
    LigaBotao(chkReferencia, this, &TfrmFunExaClinico::chkReferenciaClick);

    // The seven titles are together wider than the window: they stand whole in
    // two rows of buttons over the pages, not in one tab bar scrolled by arrows.
    auto* abas = new QWidget(this);
    abas->setObjectName(QStringLiteral("pnlAbasExame"));
    auto* la = new QGridLayout(abas);
    la->setContentsMargins(0, 0, 0, 0);
    la->setSpacing(2);
    auto* grupoAbas = new QButtonGroup(abas);
    grupoAbas->setExclusive(true);
    l->addWidget(abas);
    pcExame = new TPageControl(this);
    pcExame->setObjectName(QStringLiteral("pcExame"));
    l->addWidget(pcExame, 1);
    const char* titulos[] = {"Dados Gerais, Triagem e Exame Físico", "Antecedentes e Hábitos",
        "Antecedentes Familiares e Exames Complementares", "Histórico Ocupacional e Para Mulheres",
        "Anamnese e Conduta", "Encaminhamento e Receituário", "Finalização ASO"};
    QList<QVBoxLayout*> corpos;
    for (int i = 0; i < 7; ++i) {
        auto* p = new TTabSheet(pcExame, QString::fromUtf8(titulos[i]));
        p->setObjectName(QStringLiteral("tsPagina%1").arg(i + 1));
        p->SetTabVisible(false);
        paginas << p;
        auto* aba = new QToolButton(abas);
        aba->setObjectName(QStringLiteral("btnAba%1").arg(i + 1));
        aba->setText(QString::fromUtf8(titulos[i]));
        aba->setCheckable(true);
        aba->setChecked(i == 0);
        aba->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grupoAbas->addButton(aba, i);
        la->addWidget(aba, i / 4, i % 4);
        aba->setProperty("qvPagina", i);
        LigaBotao(aba, this, &TfrmFunExaClinico::btnAbaClick);
        auto* pl = new QVBoxLayout(p);
        auto* corpo = new QVBoxLayout;
        pl->addLayout(corpo, 1);
        corpos << corpo;
        auto* nav = new QHBoxLayout;
        nav->addStretch(1);
        auto* ant
            = BotaoPadrao(p, qPrintable(QStringLiteral("btnAnterior%1").arg(i + 1)), QStringLiteral("Anterior"), 1);
        auto* prox
            = BotaoPadrao(p, qPrintable(QStringLiteral("btnProximo%1").arg(i + 1)), QStringLiteral("Próximo"), 1);
        ant->setEnabled(i > 0);
        prox->setEnabled(i < 6);
        connect(ant, &QPushButton::clicked, this, [this, i] { pcExame->SetActivePageIndex(i - 1); });
        connect(prox, &QPushButton::clicked, this, [this, i] { pcExame->SetActivePageIndex(i + 1); });
        btnsAnterior << ant;
        btnsProximo << prox;
        nav->addWidget(ant);
        nav->addWidget(prox);
        pl->addLayout(nav);
    }
    auto grupo = [](QWidget* pai, const QString& t, const char* nome = nullptr) {
        auto* gb = new QGroupBox(t, pai);
        if (nome)
            gb->setObjectName(QLatin1String(nome));
        return gb;
    };

    // Page 1: triage and physical exam.
    {
        QWidget* p = paginas[0];
        pnlTriagem = grupo(p, QStringLiteral("1 - Triagem"), "pnlTriagem");
        pnlTriagem->setAutoFillBackground(true);
        QPalette pal = pnlTriagem->palette();
        pal.setColor(QPalette::Window, Qt::white);
        pnlTriagem->setPalette(pal);
        auto* g = new QGridLayout(pnlTriagem);
        edtPA1 = edit(pnlTriagem, fe, "edtPA1", "FEAPA1", 60);
        edtPA2 = edit(pnlTriagem, fe, "edtPA2", "FEAPA2", 60);
        g->addWidget(rotulo(pnlTriagem, QStringLiteral("Pressão Arterial")), 0, 0);
        auto* pa = new QHBoxLayout;
        pa->addWidget(edtPA1);
        pa->addWidget(rotulo(pnlTriagem, QStringLiteral("X")));
        pa->addWidget(edtPA2);
        pa->addStretch(1);
        g->addLayout(pa, 0, 1);
        struct {
            const char* r;
            const char* nome;
            const char* c;
            const char* u;
        } tri[] = {{"Pulso", "edtPulso", "FEAPULSO", "bpm"}, {"Altura", "edtAltura", "FEAALTURA", "m"},
            {"Peso", "edtPeso", "FEAPESO", "KG"}, {"Temperatura", "edtTemperatura", "FEATEMPERATURA", "º C"}};
        int col = 2;
        for (const auto& t : tri) {
            g->addWidget(rotulo(pnlTriagem, QString::fromUtf8(t.r)), 0, col++);
            auto* h = new QHBoxLayout;
            h->addWidget(edit(pnlTriagem, fe, t.nome, t.c, 70));
            h->addWidget(rotulo(pnlTriagem, QString::fromUtf8(t.u)));
            g->addLayout(h, 0, col++);
        }
        corpos[0]->addWidget(pnlTriagem);
        auto* fis = grupo(p, QStringLiteral("2 - Exame Físico"));
        auto* gf = new QGridLayout(fis);
        int r = 0;
        for (const auto& c : kFisico) {
            gf->addWidget(rotulo(fis, QString::fromUtf8(c.rotulo)), r, 0);
            gf->addWidget(lista(fis, fe, qPrintable(QStringLiteral("cbx") + QLatin1String(c.campo)), c.campo,
                              {QString::fromUtf8(c.proposta)}),
                r, 1);
            ++r;
        }
        chkNadaConstatado = new TCheckBox(QStringLiteral("Nada Constatado"), fis);
        chkNadaConstatado->setObjectName(QStringLiteral("chkNadaConstatado"));
        btnHistorico
            = Botao(fis, "btnHistorico", QStringLiteral("Histórico"), 1, &TfrmFunExaClinico::btnHistoricoClick);
        auto* h = new QHBoxLayout;
        h->addWidget(chkNadaConstatado);
        h->addStretch(1);
        h->addWidget(btnHistorico);
        gf->addLayout(h, r, 0, 1, 2);
        gf->setColumnStretch(1, 1);
        corpos[0]->addWidget(fis, 1);
        LigaBotao(chkNadaConstatado, this, &TfrmFunExaClinico::chkNadaConstatadoClick);
    }

    // Page 2: personal antecedents and habits.
    {
        QWidget* p = paginas[1];
        auto* ant = grupo(p, QStringLiteral("3 - Antecedentes Pessoais"));
        auto* g = new QGridLayout(ant);
        rgDIP = radioSimNao(ant, fe, "rgDIP", QStringLiteral("DIP"), "FEADIP");
        edtDIPDesc = edit(ant, fe, "edtDIPDesc", "FEADIPDESC");
        rgDST = radioSimNao(ant, fe, "rgDST", QStringLiteral("DST"), "FEADST");
        edtDSTDesc = edit(ant, fe, "edtDSTDesc", "FEADSTDESC");
        rgConvulsao = radioSimNao(ant, fe, "rgConvulsao", QStringLiteral("Desmaios e / ou Convulsões"), "FEACONVULSAO");
        edtConvulsaoDesc = edit(ant, fe, "edtConvulsaoDesc", "FEACONVULSAODESC");
        g->addWidget(rgDIP, 0, 0);
        g->addWidget(rotulo(ant, QStringLiteral("Qual")), 0, 1);
        g->addWidget(edtDIPDesc, 0, 2);
        g->addWidget(rgDST, 1, 0);
        g->addWidget(rotulo(ant, QStringLiteral("Qual")), 1, 1);
        g->addWidget(edtDSTDesc, 1, 2);
        g->addWidget(radioSimNao(ant, fe, "rgDispneia", QStringLiteral("Dispnéia"), "FEADISPNEIA"), 2, 0);
        g->addWidget(
            radioSimNao(ant, fe, "rgDorColuna", QStringLiteral("Dor na Coluna Vertebral"), "FEADORCOLUNAVERT"), 2, 2);
        g->addWidget(radioSimNao(ant, fe, "rgGastralgia", QStringLiteral("Gastralgia"), "FEAGASTRALGIA"), 3, 0);
        g->addWidget(rgConvulsao, 4, 0);
        g->addWidget(rotulo(ant, QStringLiteral("Relato")), 4, 1);
        g->addWidget(edtConvulsaoDesc, 4, 2);
        chkNadaAntecedentes = new TCheckBox(QStringLiteral("Nada digno de Nota"), ant);
        chkNadaAntecedentes->setObjectName(QStringLiteral("chkNadaAntecedentes"));
        g->addWidget(chkNadaAntecedentes, 5, 0);
        g->setColumnStretch(2, 1);
        corpos[1]->addWidget(ant);
        auto* hab = grupo(p, QStringLiteral("4 -Hábitos"));
        auto* gh = new QGridLayout(hab);
        rgEtilista = radioSimNao(hab, fe, "rgEtilista", QStringLiteral("Etilista"), "FEAETILISTA");
        cbxEtilistaDesc = lista(hab, fe, "cbxEtilistaDesc", "FEAETILISTADESC",
            {QStringLiteral("Social"), QStringLiteral("Frequente"), QStringLiteral("Inveterado")}, true);
        rgTabagismo = radioSimNao(hab, fe, "rgTabagismo", QStringLiteral("Tabagismo"), "FEATABAGISMO");
        cbxTabagismoDesc = lista(hab, fe, "cbxTabagismoDesc", "FEATABAGISMODESC",
            {QStringLiteral("Até 20 Cigarros"), QStringLiteral("+ de 20 Cigarros")}, true);
        rgEsporte = radioSimNao(hab, fe, "rgEsporte", QStringLiteral("Pratica Esporte / Hobby"), "FEAPRATESPORTE");
        edtEsporteDesc = edit(hab, fe, "edtEsporteDesc", "FEAPRATESPORTEDESC");
        gh->addWidget(rgEtilista, 0, 0);
        gh->addWidget(cbxEtilistaDesc, 0, 2);
        gh->addWidget(rgTabagismo, 1, 0);
        gh->addWidget(cbxTabagismoDesc, 1, 2);
        gh->addWidget(rgEsporte, 2, 0);
        gh->addWidget(rotulo(hab, QStringLiteral("Qual: ")), 2, 1);
        gh->addWidget(edtEsporteDesc, 2, 2);
        gh->addWidget(rotulo(hab, QStringLiteral("Medicamentos")), 3, 0);
        gh->addWidget(edit(hab, fe, "edtMedicamento", "FEAMEDICAMENTO"), 3, 1, 1, 2);
        chkNadaHabitos = new TCheckBox(QStringLiteral("Nada Relatado"), hab);
        chkNadaHabitos->setObjectName(QStringLiteral("chkNadaHabitos"));
        gh->addWidget(chkNadaHabitos, 4, 0);
        gh->setColumnStretch(2, 1);
        corpos[1]->addWidget(hab);
        corpos[1]->addStretch(1);
    }

    // Page 3: family antecedents and the complementary exams of the ASO.
    {
        QWidget* p = paginas[2];
        auto* fam = grupo(p, QStringLiteral("5 - Antecedentes Familiares"));
        auto* g = new QGridLayout(fam);
        const char* doencas[] = {"DM", "HAS", "AVC", "IAM"};
        g->addWidget(rotulo(fam, QStringLiteral("Pai")), 0, 0);
        g->addWidget(rotulo(fam, QStringLiteral("Mãe")), 1, 0);
        for (int i = 0; i < 4; ++i) {
            const QString d = QLatin1String(doencas[i]);
            g->addWidget(
                marca(fam, fe, qPrintable(QStringLiteral("chkAFP") + d), d, qPrintable(QStringLiteral("FEAAFP") + d)),
                0, i + 1);
            g->addWidget(
                marca(fam, fe, qPrintable(QStringLiteral("chkAFM") + d), d, qPrintable(QStringLiteral("FEAAFM") + d)),
                1, i + 1);
        }
        chkNadaFamiliares = new TCheckBox(QStringLiteral("Nada Relatado"), fam);
        chkNadaFamiliares->setObjectName(QStringLiteral("chkNadaFamiliares"));
        g->addWidget(chkNadaFamiliares, 2, 0, 1, 3);
        g->setColumnStretch(5, 1);
        corpos[2]->addWidget(fam);
        auto* comp = grupo(p, QStringLiteral("6 -Avaliação de Exames Complementares"));
        auto* gc = new QVBoxLayout(comp);
        grdExaCompAso = new TDBGrid(comp);
        grdExaCompAso->setObjectName(QStringLiteral("grdExaCompAso"));
        grdExaCompAso->SetDataSource(dmArqClinico->DataSource(QStringLiteral("dsExaCompAso")));
        grdExaCompAso->AddColumn(QStringLiteral("EXANOMECOMERCIAL"), QStringLiteral("Exame"), 360);
        grdExaCompAso->AddColumn(QStringLiteral("FEAPERIODICIDADE"), QStringLiteral("Periodicidade"), 110);
        grdExaCompAso->AddColumn(QStringLiteral("FEADTREALIZADO"), QStringLiteral("Última Realização"), 140);
        gc->addWidget(grdExaCompAso);
        corpos[2]->addWidget(comp, 1);
    }

    // Page 4: occupational history and women.
    {
        QWidget* p = paginas[3];
        auto* oc = grupo(p, QStringLiteral("7 - Histórico Ocupacional"));
        auto* g = new QGridLayout(oc);
        rgSofreuAT = radioSimNao(oc, fe, "rgSofreuAT", QStringLiteral("Sofreu A.T. "), "FEASOFREUAT");
        edtSofreuATDesc = edit(oc, fe, "edtSofreuATDesc", "FEASOFREUATDESC");
        g->addWidget(rgSofreuAT, 0, 0);
        g->addWidget(rotulo(oc, QStringLiteral("Qual: ")), 0, 1);
        g->addWidget(edtSofreuATDesc, 0, 2);
        g->addWidget(rotulo(oc, QStringLiteral("Ultima Atividade Ocupacional")), 1, 0);
        g->addWidget(edit(oc, fe, "edtUltAtividade", "FEAULTATVOCUPA"), 1, 1, 1, 2);
        g->addWidget(radioSimNao(oc, fe, "rgAfastouINSS", QStringLiteral("Afastou pelo INSS"), "FEAAFASTOUINSS"), 2, 0);
        chkNadaOcupacional = new TCheckBox(QStringLiteral("Nada digno de Nota"), oc);
        chkNadaOcupacional->setObjectName(QStringLiteral("chkNadaOcupacional"));
        g->addWidget(chkNadaOcupacional, 3, 0);
        g->setColumnStretch(2, 1);
        corpos[3]->addWidget(oc);
        auto* mu = grupo(p, QStringLiteral("8 - Para Mulheres"));
        auto* gm = new QGridLayout(mu);
        gm->addWidget(rotulo(mu, QStringLiteral("D.Ú.M")), 0, 0);
        gm->addWidget(edit(mu, fe, "edtDUM", "FEADUM", 120), 0, 1);
        gm->addWidget(radioSimNao(mu, fe, "rgGestante", QStringLiteral("Gestante"), "FEAGESTANTE"), 0, 2);
        gm->addWidget(radioSimNao(mu, fe, "rgCirurgia", QStringLiteral("Cirurgia"), "FEAMULHERCIRG"), 0, 3);
        QStringList zeroA15;
        for (int i = 0; i <= 15; ++i)
            zeroA15 << QString::number(i);
        struct {
            const char* r;
            const char* nome;
            const char* c;
        } contagens[] = {{"Gravidez", "cbxGravidez", "FEAMUGRAVIDEZ"}, {"Parto", "cbxParto", "FEAMUPARTO"},
            {"Aborto", "cbxAborto", "FEAMUABORTO"}, {"PN", "cbxPN", "FEAMUPARTON"}, {"PC", "cbxPC", "FEAMUPARTOC"}};
        int col = 0;
        for (const auto& c : contagens) {
            gm->addWidget(rotulo(mu, QString::fromUtf8(c.r)), 1, col);
            gm->addWidget(lista(mu, fe, c.nome, c.c, zeroA15, true), 2, col++);
        }
        chkNadaMulher = new TCheckBox(QStringLiteral("Nada digno de Nota"), mu);
        chkNadaMulher->setObjectName(QStringLiteral("chkNadaMulher"));
        gm->addWidget(chkNadaMulher, 3, 0, 1, 2);
        corpos[3]->addWidget(mu);
        corpos[3]->addStretch(1);
    }

    // Page 5: anamnesis and conduct.
    {
        QWidget* p = paginas[4];
        auto* an = grupo(p, QStringLiteral("9 - Anamnese"));
        auto* la = new QVBoxLayout(an);
        mmAnamnese = memo(an, fe, "mmAnamnese", "FEAANAMNESE", true);
        la->addWidget(mmAnamnese);
        corpos[4]->addWidget(an, 1);
        auto* co = grupo(p, QStringLiteral("10 - Conduta"));
        auto* lc = new QGridLayout(co);
        mmConduta = memo(co, fe, "mmConduta", "FEACONDUTA", true);
        chkConduta1 = new TCheckBox(QStringLiteral("Apto a Admissão no Trabalho"), co);
        chkConduta1->setObjectName(QStringLiteral("chkConduta1"));
        chkConduta2 = new TCheckBox(QStringLiteral("Encaminhar ao INSS"), co);
        chkConduta2->setObjectName(QStringLiteral("chkConduta2"));
        chkConduta3 = new TCheckBox(QStringLiteral("Aguardando Relatório do Médico Especializado"), co);
        chkConduta3->setObjectName(QStringLiteral("chkConduta3"));
        lc->addWidget(mmConduta, 0, 0, 4, 1);
        lc->addWidget(chkConduta1, 0, 1);
        lc->addWidget(chkConduta2, 1, 1);
        lc->addWidget(chkConduta3, 2, 1);
        chkTesteEquilibrio
            = marca(co, fe, "chkTesteEquilibrio", QStringLiteral("Teste de Equilíbrio"), "FEATESTEEQUILIBRIO");
        rgTesteEquilibrio = radios(co, fe, "rgTesteEquilibrio", QString(), "FEATESTEEQUILIBRIORES",
            {QStringLiteral("Normal"), QStringLiteral("Alterado")}, {"0", "1"});
        auto* te = new QHBoxLayout;
        te->addWidget(chkTesteEquilibrio);
        te->addWidget(rgTesteEquilibrio);
        lc->addLayout(te, 3, 1);
        lc->setColumnStretch(0, 1);
        corpos[4]->addWidget(co, 1);
        for (TCheckBox* c : {chkConduta1, chkConduta2, chkConduta3})
            LigaBotao(c, this, &TfrmFunExaClinico::chkCondutaClick);
        LigaBotao(chkTesteEquilibrio, this, &TfrmFunExaClinico::chkTesteEquilibrioClick);
        connect(rgTesteEquilibrio, &TRadioGroup::OnClick, this,
            [this] { Protegido([this] { rgTesteEquilibrioClick(); }); });
    }

    // Page 6: referral and prescription.
    {
        QWidget* p = paginas[5];
        auto* en = grupo(p, QStringLiteral("11 - Encaminhamento"));
        auto* g = new QGridLayout(en);
        chkEncaminhar
            = marca(en, fe, "chkEncaminhar", QStringLiteral("Encaminhar ao Especialista"), "FEAENCESPECIALISTA");
        edtEspecialista = edit(en, fe, "edtEspecialista", "FEAESPECIALISTA");
        mmHipotese = memo(en, fe, "mmHipotese", "FEAHD", true);
        g->addWidget(chkEncaminhar, 0, 0, 1, 2);
        g->addWidget(rotulo(en, QStringLiteral("Especialista:")), 1, 0);
        g->addWidget(edtEspecialista, 1, 1);
        g->addWidget(rotulo(en, QStringLiteral("Hipótese Diagnóstico:")), 2, 0, Qt::AlignTop);
        g->addWidget(mmHipotese, 2, 1);
        corpos[5]->addWidget(en, 1);
        auto* re = grupo(p, QStringLiteral("12 - Receituário"));
        auto* gr = new QVBoxLayout(re);
        chkReceituario = marca(re, fe, "chkReceituario", QStringLiteral("Receituário"), "FEARECEITAMED");
        mmReceita = memo(re, fe, "mmReceita", "FEARECEITAMEDDESC", true);
        gr->addWidget(chkReceituario);
        gr->addWidget(mmReceita);
        corpos[5]->addWidget(re, 1);
        auto ativa = [this] {
            edtEspecialista->setEnabled(chkEncaminhar->isChecked());
            mmHipotese->setEnabled(chkEncaminhar->isChecked());
            mmReceita->setEnabled(chkReceituario->isChecked());
        };
        connect(chkEncaminhar, &QCheckBox::toggled, this, ativa);
        connect(chkReceituario, &QCheckBox::toggled, this, ativa);
        connect(chkTesteEquilibrio, &QCheckBox::toggled, this,
            [this] { rgTesteEquilibrio->setEnabled(chkTesteEquilibrio->isChecked()); });
    }

    // Page 7: the ASO.
    {
        QWidget* p = paginas[6];
        auto* fin = grupo(p, QStringLiteral("13 - Finalização do ASO"));
        auto* lf = new QVBoxLayout(fin);
        rgResultado = radios(fin, fe, "rgResultado", QStringLiteral(" Resultado "), "FEARESULTADO",
            {QStringLiteral("Inapto"), QStringLiteral("Apto"), QStringLiteral("Expectante")}, {"1", "2", "4"});
        lf->addWidget(rgResultado);
        auto* rec = grupo(fin, QStringLiteral(" Recomendações "));
        auto* gr = new QGridLayout(rec);
        gr->addWidget(rotulo(rec, QStringLiteral("Recomendação")), 0, 0);
        mmRecomendacao = memo(rec, fe, "mmRecomendacao", "FEARECOMENDACAOASO", true);
        gr->addWidget(mmRecomendacao, 1, 0, 1, 2);
        struct {
            const char* nome;
            const char* caption;
            const char* c;
        } recs[] = {{"chkRecEmpilhadeira", "Apto para Operações com Empilhadeiras", "FEARECASOEMPILHADEIRA"},
            {"chkRecAltura", "Apto para Trabalho em Altura", "FEARECASOTRABALTURA"},
            {"chkRecConfinado", "Apto para Trabalho em Espaço Confinado", "FEARECASOESPACAOCONFINADO"},
            {"chkRecEletricidade", "Apto para Trabalho com Eletricidade", "FEARECASOELETRICIDADE"}};
        int i = 0;
        for (const auto& r : recs) {
            auto* c = marca(rec, fe, r.nome, QString::fromUtf8(r.caption), r.c);
            chksRecomendacao << c;
            gr->addWidget(c, 2 + i / 2, i % 2);
            ++i;
            LigaBotao(c, this, &TfrmFunExaClinico::chkRecomendacaoClick);
        }
        lf->addWidget(rec, 1);
        btnVisualizarFicha = Botao(fin, "btnVisualizarFicha", QStringLiteral("Visualizar Ficha Clínica"), 1,
            &TfrmFunExaClinico::btnVisualizarFichaClick);
        btnFinalizar = Botao(fin, "btnFinalizar", QStringLiteral("Finalizar"), 1, &TfrmFunExaClinico::btnFinalizarClick,
            CorBotaoGravar());
        auto* b = new QHBoxLayout;
        b->addStretch(1);
        b->addWidget(btnVisualizarFicha);
        b->addWidget(btnFinalizar);
        lf->addLayout(b);
        corpos[6]->addWidget(fin, 1);
    }

    // The yes/no questions with a detail.
    struct {
        TDBRadioGroup* rg;
        QWidget* detalhe;
        const char* campo;
    } detalhes[] = {{rgDIP, edtDIPDesc, "FEADIPDESC"}, {rgDST, edtDSTDesc, "FEADSTDESC"},
        {rgConvulsao, edtConvulsaoDesc, "FEACONVULSAODESC"}, {rgEtilista, cbxEtilistaDesc, "FEAETILISTADESC"},
        {rgTabagismo, cbxTabagismoDesc, "FEATABAGISMODESC"}, {rgEsporte, edtEsporteDesc, "FEAPRATESPORTEDESC"},
        {rgSofreuAT, edtSofreuATDesc, "FEASOFREUATDESC"}};
    for (const auto& d : detalhes) {
        TDBRadioGroup* rg = d.rg;
        QWidget* det = d.detalhe;
        const char* c = d.campo;
        connect(rg, &TRadioGroup::OnClick, this,
            [this, rg, det, c] { Protegido([=, this] { simNao(rg, det, c, true); }); });
        connect(dmArqClinico->dsExaClinico, &TDataSource::dataChanged, this, [this, rg, det, c](qv::data::TField* f) {
            if (!f)
                simNao(rg, det, c, false);
        });
    }
    for (TCheckBox* c : {chkNadaAntecedentes, chkNadaHabitos, chkNadaFamiliares, chkNadaOcupacional, chkNadaMulher})
        LigaBotao(c, this, &TfrmFunExaClinico::chkNadaClick);

    tmrAlarme = new QTimer(this);
    tmrAlarme->setObjectName(QStringLiteral("tmrAlarme"));
    tmrAlarme->setInterval(1000);
    connect(tmrAlarme, &QTimer::timeout, this, [this] { tmrAlarmeTimer(); });
    connect(pcExame, &TPageControl::OnChange, this, [this] {
        if (auto* b = findChild<QToolButton*>(QStringLiteral("btnAba%1").arg(pcExame->ActivePageIndex() + 1)))
            b->setChecked(true);
        Protegido([this] { pcExameChange(); });
    });
    (void)ff;
}

void TfrmFunExaClinico::simNao(TDBRadioGroup* rg, QWidget* detalhe, const char* campoDetalhe, bool usuario)
{
    const bool sim = rg->Value() == QLatin1String("1");
    if (!usuario) {
        detalhe->setEnabled(sim);
        return;
    }
    if (sim) {
        detalhe->setEnabled(true);
        detalhe->setFocus();
        return;
    }
    edita(exame());
    campo(exame(), campoDetalhe)->Clear();
    detalhe->setEnabled(false);
}

QString TfrmFunExaClinico::CaptionConduta(int tipoExame)
{
    switch (tipoExame) {
    case 1:
        return QStringLiteral("Apto para Admissão no Trabalho");
    case 3:
        return QStringLiteral("Apto para Demissão do Trabalho");
    case 4:
        return QStringLiteral("Apto para Mudança de Função");
    case 5:
        return QStringLiteral("Apto para o Retorno ao Trabalho");
    default:
        return QStringLiteral("Apto para o Trabalho");
    }
}

void TfrmFunExaClinico::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    TClientDataSet* f = funcionario();
    lblNome->setText(campo(f, "FUNNOME")->AsString());
    lblEmpresa->setText(campo(f, "EMPRAZAOSOCIAL")->AsString());
    lblFuncao->setText(campo(f, "FCONOME")->AsString());
    lblTipoExame->setText(campo(exame(), "FEATPEXDESC")->AsString());
    lblIdade->setText(campo(f, "FUNIDADE")->AsString());
    lblTempoEmpresa->setText(campo(f, "FUNTEMPOEMPRESA")->AsString());
    if (campo(f, "FUNTFMES")->IsNull() || campo(f, "FUNTFANO")->IsNull()) {
        const QDate base = campo(f, "FUNADMISSAO")->IsNull() ? qv::sys::Clock::today()
                                                             : campo(f, "FUNADMISSAO")->AsDateTime().date();
        edita(f);
        campo(f, "FUNTFMES")->SetAsInteger(base.month());
        campo(f, "FUNTFANO")->SetAsInteger(base.year());
    }
    carregando_ = true;
    cbxMes->SetItemIndex(qBound(1, campo(f, "FUNTFMES")->AsInteger(), 12) - 1);
    speAno->setValue(campo(f, "FUNTFANO")->AsInteger());
    carregando_ = false;
    mostraTempoFuncao();
    edtEspecialista->setEnabled(chkEncaminhar->isChecked());
    mmHipotese->setEnabled(chkEncaminhar->isChecked());
    mmReceita->setEnabled(chkReceituario->isChecked());
    rgTesteEquilibrio->setEnabled(chkTesteEquilibrio->isChecked());
    pcExame->SetActivePageIndex(0);
    pcExameChange();
}

void TfrmFunExaClinico::mostraTempoFuncao()
{
    const QDate inicio(speAno->value(), cbxMes->ItemIndex() + 1, 1);
    lblTempoFuncao->setText(inicio.isValid() ? TempoDecorrido(inicio, qv::sys::Clock::today()) : QString());
}

void TfrmFunExaClinico::cbxMesAnoChange()
{
    TClientDataSet* f = funcionario();
    edita(f);
    campo(f, "FUNTFMES")->SetAsInteger(cbxMes->ItemIndex() + 1);
    campo(f, "FUNTFANO")->SetAsInteger(speAno->value());
    mostraTempoFuncao();
}

void TfrmFunExaClinico::btnAbaClick(QObject* sender)
{
    const int i = sender ? sender->property("qvPagina").toInt() : -1;
    if (i >= 0 && i < paginas.size())
        pcExame->SelectPageByUser(paginas[i]);
    // A change refused leaves the page's own button pressed.
    if (auto* b = findChild<QToolButton*>(QStringLiteral("btnAba%1").arg(pcExame->ActivePageIndex() + 1)))
        b->setChecked(true);
}

void TfrmFunExaClinico::pcExameChange()
{
    const int i = pcExame->ActivePageIndex();
    if (i == 0) {
        if (!tmrAlarme->isActive()) {
            tmrAlarme->start();
            tmrAlarmeTimer();
        }
    } else {
        tmrAlarme->stop();
    }
    if (i == 2)
        reabreExamesComplementares();
    if (i == 4)
        chkConduta1->setText(CaptionConduta(campo(exame(), "FEATIPOEXAME")->AsInteger()));
}

void TfrmFunExaClinico::tmrAlarmeTimer()
{
    for (TDBEdit* e : {edtPA1, edtPA2})
        if (e->hasFocus())
            e->DataLink().UpdateRecord();
    const bool alarme = campo(exame(), "FEAPA1")->AsFloat() >= 150 || campo(exame(), "FEAPA2")->AsFloat() >= 100;
    if (!alarme)
        return;
    QPalette pal = pnlTriagem->palette();
    pal.setColor(QPalette::Window, CorTriagem() == kVermelhoAlarme ? QColor(Qt::white) : kVermelhoAlarme);
    pnlTriagem->setPalette(pal);
}

QColor TfrmFunExaClinico::CorTriagem() const
{
    return pnlTriagem->palette().color(QPalette::Window);
}

void TfrmFunExaClinico::chkNadaConstatadoClick()
{
    if (!chkNadaConstatado->isChecked())
        return;
    edita(exame());
    for (const auto& c : kFisico)
        if (*c.nada)
            campo(exame(), c.campo)->SetAsString(QString::fromUtf8(c.nada));
}

void TfrmFunExaClinico::chkNadaClick(QObject* sender)
{
    auto* chk = qobject_cast<QAbstractButton*>(sender);
    if (!chk || !chk->isChecked())
        return;
    std::vector<const char*> zeros, vazios;
    if (chk == chkNadaAntecedentes) {
        zeros = {"FEADIP", "FEADST", "FEACONVULSAO", "FEADISPNEIA", "FEADORCOLUNAVERT", "FEAGASTRALGIA"};
        vazios = {"FEADIPDESC", "FEADSTDESC", "FEACONVULSAODESC"};
    } else if (chk == chkNadaHabitos) {
        zeros = {"FEAETILISTA", "FEATABAGISMO", "FEAPRATESPORTE"};
        vazios = {"FEAETILISTADESC", "FEATABAGISMODESC", "FEAPRATESPORTEDESC", "FEAMEDICAMENTO"};
    } else if (chk == chkNadaFamiliares) {
        zeros = {"FEAAFPDM", "FEAAFPHAS", "FEAAFPAVC", "FEAAFPIAM", "FEAAFMDM", "FEAAFMHAS", "FEAAFMAVC", "FEAAFMIAM"};
    } else if (chk == chkNadaOcupacional) {
        zeros = {"FEASOFREUAT", "FEAAFASTOUINSS"};
        vazios = {"FEASOFREUATDESC", "FEAULTATVOCUPA"};
    } else if (chk == chkNadaMulher) {
        zeros = {"FEAGESTANTE", "FEAABORTO", "FEAMULHERCIRG"};
    }
    edita(exame());
    for (const char* z : zeros)
        campo(exame(), z)->SetAsInteger(0);
    for (const char* v : vazios)
        campo(exame(), v)->Clear();
}

void TfrmFunExaClinico::chkCondutaClick(QObject* sender)
{
    auto* chk = qobject_cast<QAbstractButton*>(sender);
    if (!chk || !editando(exame()))
        return;
    qv::data::TField* conduta = campo(exame(), "FEACONDUTA");
    if (auto* link = DataLinkOf(mmConduta); link && mmConduta->hasFocus())
        link->UpdateRecord();
    const QString item = chk->text() + kCR;
    QString texto = conduta->AsString();
    if (chk->isChecked()) {
        texto += item;
    } else {
        const int pos = texto.indexOf(item);
        if (pos < 0)
            return;
        texto.remove(pos, item.size());
    }
    conduta->SetAsString(texto);
}

void TfrmFunExaClinico::rgTesteEquilibrioClick()
{
    edita(exame());
    qv::data::TField* an = campo(exame(), "FEAANAMNESE");
    an->SetAsString(an->AsString() + textoEquilibrio(rgTesteEquilibrio->Value()));
}

void TfrmFunExaClinico::chkTesteEquilibrioClick()
{
    rgTesteEquilibrio->setEnabled(chkTesteEquilibrio->isChecked());
    if (chkTesteEquilibrio->isChecked() || !editando(exame()))
        return;
    qv::data::TField* an = campo(exame(), "FEAANAMNESE");
    qv::data::TField* res = campo(exame(), "FEATESTEEQUILIBRIORES");
    if (an->AsString().contains(QStringLiteral("TESTE DE EQUILÍBRIO")) && !res->IsNull()) {
        QString texto = an->AsString();
        texto.replace(textoEquilibrio(res->Value()), QStringLiteral(" "));
        an->SetAsString(texto);
    }
    res->Clear();
}

void TfrmFunExaClinico::chkRecomendacaoClick(QObject* sender)
{
    auto* chk = qobject_cast<QAbstractButton*>(sender);
    if (!chk)
        return;
    edita(exame());
    qv::data::TField* rec = campo(exame(), "FEARECOMENDACAOASO");
    if (auto* link = DataLinkOf(mmRecomendacao); link && mmRecomendacao->hasFocus())
        link->UpdateRecord();
    rec->SetAsString(chk->isChecked() ? qv::medicine::AdicionaRecomendacao(rec->AsString(), chk->text())
                                      : qv::medicine::RemoveRecomendacao(rec->AsString(), chk->text()));
}

void TfrmFunExaClinico::reabreExamesComplementares()
{
    const int tipo = campo(exame(), "FEATIPOEXAME")->AsInteger();
    Reabre(dmArqClinico->cdsExaCompAso,
        {{"FEACODIGOCLINICO", -1}, {"TIPOEXAME", (tipo == 1 || tipo == 3 || tipo == 4 || tipo == 5) ? tipo : 2},
            {"FUNCODIGO", campo(funcionario(), "FUNCODIGO")->AsInteger()},
            {"REFERENCIA", campo(exame(), "FEAEXAREFERENCIA")->AsInteger()}});
}

void TfrmFunExaClinico::chkReferenciaClick()
{
    reabreExamesComplementares();
}

void TfrmFunExaClinico::btnHistoricoClick()
{
    TfrmHistoricoClinico historico(nullptr);
    MostraComLightBox(&historico);
}

void TfrmFunExaClinico::btnVisualizarFichaClick()
{
    if (!aplicaFuncionario())
        return;
    if (!qv::contratos::Disponivel<medicina::ImprimirASO>()) {
        MsgInformacao(qv::core::RecursoIndisponivel(medicina::ImprimirASO::Rotina()));
        return;
    }
    medicina::ImprimirASO ficha;
    ficha.ASO = false;
    ficha.FICHA = true;
    ficha.MARCAS = true;
    ficha.PREPARA = true;
    ficha.DATASEXAMES = true;
    ficha.MODO = QStringLiteral("V");
    qv::contratos::Chama(ficha);
}

void TfrmFunExaClinico::btnFinalizarClick()
{
    VerificaConexao();
    TClientDataSet* f = funcionario();
    edita(f);
    campo(f, "FUNTFMES")->SetAsInteger(cbxMes->ItemIndex() + 1);
    campo(f, "FUNTFANO")->SetAsInteger(speAno->value());
    // The saved exam is found again by its code (a new one's comes back with
    // the apply); its two dates may differ, so neither date identifies it.
    exame()->CheckBrowseMode();
    const int funCodigo = campo(f, "FUNCODIGO")->AsInteger();
    const QDateTime realizado = campo(exame(), "FEADATAREALIZADO")->AsDateTime();
    const QDate cadastro = campo(exame(), "FEADATA")->AsDateTime().date();
    int codigo = campo(exame(), "FEACODIGO")->AsInteger();
    if (!aplicaFuncionario())
        return;
    if (codigo <= 0)
        codigo = campo(exame(), "FEACODIGO")->AsInteger();
    // The earlier exams recovered for this ASO are linked to it, as the
    // administrative dialog's "Gravar" does, and the list is emptied.
    TClientDataSet* rec = dmArqClinico->cdsRecExameComplementar;
    if (codigo > 0 && rec->Active()) {
        for (rec->First(); !rec->Eof(); rec->Next())
            dmArqClinico->GerarFunAso(codigo, rec->FieldByName(QStringLiteral("FEACODIGO"))->AsInteger(), funCodigo);
        rec->EmptyDataSet();
    }
    Reabre(f, {{"FUNCODIGO", funCodigo}, {"FEADATA", realizado}});
    bool achou = codigo > 0 && exame()->Locate(QStringLiteral("FEACODIGO"), codigo);
    if (!achou) // a new exam whose code did not come back: its registration date
        for (exame()->First(); !exame()->Eof(); exame()->Next())
            if (campo(exame(), "FEADATA")->AsDateTime().date() == cadastro) {
                achou = true;
                break;
            }
    if (achou && MsgConfirma(QStringLiteral("Imprimir o Exame Clínico?"))) {
        auto indisponivel = [](const QString& rotina) { MsgInformacao(qv::core::RecursoIndisponivel(rotina)); };
        if (campo(exame(), "FEARESULTADO")->AsInteger() != 4) {
            if (!qv::contratos::Disponivel<medicina::ImprimirASO>()) {
                indisponivel(medicina::ImprimirASO::Rotina());
            } else {
                TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
                const QString paginas = proxy.GetParametro(Sessao.NucCodigo, QStringLiteral("ASO_PAG_IMP"));
                const QString ficha = proxy.GetParametro(Sessao.NucCodigo, QStringLiteral("ASO_IMP_FICHA"));
                medicina::ImprimirASO aso;
                aso.ASO = true;
                aso.FICHA = ficha.trimmed() == QLatin1String("1");
                aso.MARCAS = true;
                aso.TEMPOEMPRESA = false;
                aso.PREPARA = true;
                aso.DATASEXAMES = true;
                aso.MODO = QStringLiteral("D");
                aso.PAGINAS = paginas.trimmed().isEmpty() ? QStringLiteral("1,2") : paginas.trimmed();
                // The exam is saved: a print that fails (no printer) is told
                // and the attendance goes on.
                qv::core::Protegido([&aso] { qv::contratos::Chama(aso); });
            }
        }
        for (const auto& [flag, relatorio] :
            {std::pair{"FEAENCESPECIALISTA", "Encaminhamento.fr3"}, std::pair{"FEARECEITAMED", "Receituario.fr3"}}) {
            if (campo(exame(), flag)->AsInteger() != 1)
                continue;
            if (!qv::contratos::Disponivel<medicina::PrepararImpressaoClinico>()) {
                indisponivel(medicina::PrepararImpressaoClinico::Rotina());
                continue;
            }
            medicina::PrepararImpressaoClinico impressao;
            impressao.HOJE = false;
            impressao.RELATORIO = QLatin1String(relatorio);
            impressao.MODO = QStringLiteral("D");
            impressao.COPIAS = 2;
            qv::core::Protegido([&impressao] { qv::contratos::Chama(impressao); });
        }
    }
    SetModalResult(mrOk);
    Close();
}

// ============================================================ anamnesis

namespace {
struct Pergunta {
    const char* texto;
    const char* campo;
};
const Pergunta kPerguntas[] = {{"Já sofreu algum acidente de trabalho?", "FEAACIDENTE"},
    {"Doenças do coração, infarto,  pressão alta?", "FEACORINPA"}, {"Bronquite, asma, rinite?", "FEABAR"},
    {"Resfriados frequentes, sinusite?", "FEARESF"}, {"Dores de cabeça frequentemente?", "FEADORCABECA"},
    {"Doença do estomago(úlcera, gastrite)?", "FEAESTOMAGO"}, {"Doença do fígado(hepatite, cirrose)?", "FEAFIGADO"},
    {"Hemorróidas?", "FEAHEMORROIDAS"}, {"Hérnias?", "FEAHERNIAS"},
    {"Doenças renais(nefrite, infecção urinária, cálculo)?", "FEARENAIS"}, {"Diabetes?", "FEADIABETES"},
    {"Dificuldade para enxergar?", "FEAVISAO"}, {"Dificuldade para ouvir?", "FEAAUDICAO"},
    {"Infecção/ inflamação ou zumbido no ouvido?", "FEAINFOUVIDO"},
    {"Desmaios, tonturas ou convulsões?", "FEACONVULSAO"}, {"Doenças psiquiátricas?", "FEAPSQUIATRICA"},
    {"Considera-se nervoso, estressado?", "FEASTRESS"}, {"Insônia?", "FEAINSONIA"},
    {"Doenças de Pele(urticárias, ezemas)?", "FEAPELE"}, {"Dores nas costas?", "FEADORCOLUNA"},
    {"Reumatismo, dor nas juntas?", "FEAREUMATISMO"}, {"Varizes, inchaço nas pernas?", "FEAVARIZES"},
    {"Sofreu alguma fratura óssea?", "FEAFRATURA"}, {"É portador de alguma deficiência física?", "FEADEFICIENCIA"},
    {"Já trabalhou em lugares com muito barulho?", "FEARUIDOS"}, {"Usou protetores de ouvido?", "FEAAURICULAR"},
    {"Já teve internado alguma vez?", "FEAINTERNACAO"},
    {"Esteve afastado por mais de 15 dias por motivo de doença?", "FEAAFASTAMENTO"},
    {"Já foi submetido à cirurgia?", "FEACIRURGIA"}, {"Tabagismo(fuma)?", "FEATABAGISMO"},
    {"Faz uso de bebidas alcoólicas?", "FEAALCOOLISMO"}, {"Considera-se acima do peso?", "FEAACIMAPESO"},
    {"Faz uso regular de medicamentos?", "FEAMEDICAMENTOS"}, {"Pode executar tarefas pesadas?", "FEATAREFASPESADAS"},
    {"Sofreu alguma doença não mencionada?", "FEAOUTRASDOENCAS"}};
} // namespace

TfrmFunAnamnese::TfrmFunAnamnese(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmFunAnamnese"));
    SetCaption(QStringLiteral("Anamnese / Questionário"));
    resize(900, 620);
    TDataSource* fonte = dmArqClinico->dsFunAnamnese;
    auto* l = new QVBoxLayout(this);
    auto* titulo = rotulo(this, QStringLiteral("ANAMNESE / QUESTIONÁRIO"));
    QFont ft = titulo->font();
    ft.setBold(true);
    ft.setPointSize(ft.pointSize() + 3);
    titulo->setFont(ft);
    titulo->setAlignment(Qt::AlignCenter);
    l->addWidget(titulo);
    auto* fl = new QHBoxLayout;
    fl->addWidget(rotulo(this, QStringLiteral("Funcionário:")));
    lblFuncionario = rotulo(this, QString(), "lblFuncionario");
    fl->addWidget(lblFuncionario, 1);
    l->addLayout(fl);
    auto* g = new QGridLayout;
    int i = 0;
    const int porColuna = (int(std::size(kPerguntas)) + 1) / 2;
    for (const auto& p : kPerguntas) {
        auto* c = marca(this, fonte, qPrintable(QStringLiteral("chk") + QLatin1String(p.campo)),
            QString::fromUtf8(p.texto), p.campo);
        chkPerguntas << c;
        g->addWidget(c, i % porColuna, i / porColuna);
        ++i;
    }
    l->addLayout(g, 1);
    auto* dum = new QHBoxLayout;
    dum->addWidget(rotulo(this, QStringLiteral("Data da última mestruação:")));
    edtDUM = edit(this, fonte, "edtDUM", "FEADUM", 140);
    dum->addWidget(edtDUM);
    dum->addStretch(1);
    l->addLayout(dum);
    btnGravar
        = Botao(this, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmFunAnamnese::btnGravarClick, CorBotaoGravar());
    btnImprimir = Botao(this, "btnImprimir", QStringLiteral("Imprimir"), 1, &TfrmFunAnamnese::btnGravarClick);
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmFunAnamnese::btnCancelarClick);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(btnGravar);
    b->addWidget(btnImprimir);
    b->addWidget(btnCancelar);
    l->addLayout(b);
}

void TfrmFunAnamnese::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    lblFuncionario->setText(campo(funcionario(), "FUNNOME")->AsString());
}

void TfrmFunAnamnese::btnGravarClick()
{
    if (!aplicaFuncionario())
        return;
    SetModalResult(mrOk);
    Close();
}

void TfrmFunAnamnese::btnCancelarClick()
{
    for (TClientDataSet* ds : {dmArqClinico->cdsFunAnamnese, funcionario()})
        if (editando(ds))
            ds->Cancel();
    SetModalResult(mrCancel);
    Close();
}

// ============================================================ history

TfrmHistoricoClinico::TfrmHistoricoClinico(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmHistoricoClinico"));
    SetCaption(QStringLiteral("Exames Clínico - Histórico"));
    resize(640, 380);
    auto* l = new QVBoxLayout(this);
    grdHistorico = new TDBGrid(this);
    grdHistorico->setObjectName(QStringLiteral("grdHistorico"));
    grdHistorico->SetDataSource(dmArqClinico->DataSource(QStringLiteral("dsImpExaClinico")));
    grdHistorico->AddColumn(QStringLiteral("FEATPEXDESC"), QStringLiteral("Tipo do Exame"), 180);
    grdHistorico->AddColumn(QStringLiteral("FEADATAREALIZADO"), QStringLiteral("Realizado em"), 120);
    grdHistorico->AddColumn(QStringLiteral("PRONOME"), QStringLiteral("Profissional"), 280);
    l->addWidget(grdHistorico, 1);
    btnFechar = BotaoPadrao(this, "btnFechar", QStringLiteral("Fechar"), 1);
    connect(btnFechar, &QPushButton::clicked, this, [this] { Close(); });
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(btnFechar);
    l->addLayout(b);
    connect(grdHistorico, &TDBGrid::OnDblClick, this, [this] { Protegido([this] { grdHistoricoDblClick(); }); });
}

void TfrmHistoricoClinico::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    TClientDataSet* imp = dmArqClinico->cdsImpFuncionario;
    Reabre(imp,
        {{"FUNCODIGO", campo(funcionario(), "FUNCODIGO")->AsInteger()},
            {"FEADATA", QDateTime(qv::sys::Clock::today(), QTime(0, 0))}});
    TClientDataSet* exames = dmArqClinico->cdsImpExaClinico;
    exames->SetFilter(QStringLiteral("FEACODIGO <> ") + QString::number(campo(exame(), "FEACODIGO")->AsInteger()));
    exames->SetFiltered(true);
}

void TfrmHistoricoClinico::FormClose(QObject* sender)
{
    TClientDataSet* exames = dmArqClinico->cdsImpExaClinico;
    exames->SetFiltered(false);
    exames->SetFilter(QString());
    TfrmPadrao::FormClose(sender);
}

void TfrmHistoricoClinico::grdHistoricoDblClick()
{
    if (!temLinhaExame(dmArqClinico->cdsImpExaClinico))
        return;
    if (!qv::contratos::Disponivel<medicina::ImprimirASO>()) {
        MsgInformacao(qv::core::RecursoIndisponivel(medicina::ImprimirASO::Rotina()));
        return;
    }
    medicina::ImprimirASO ficha;
    ficha.ASO = false;
    ficha.FICHA = true;
    ficha.MARCAS = false;
    ficha.PREPARA = false;
    ficha.DATASEXAMES = true;
    ficha.MODO = QStringLiteral("V");
    qv::contratos::Chama(ficha);
}

// ============================================================ triage

TfrmAteTriagem::TfrmAteTriagem(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmAteTriagem"));
    SetCaption(QStringLiteral("Atendimento - Triagem"));
    resize(520, 220);
    TDataSource* fonte = dmArqClinico->DataSource(QStringLiteral("dsTriagem"));
    auto* l = new QVBoxLayout(this);
    auto* fl = new QHBoxLayout;
    fl->addWidget(rotulo(this, QStringLiteral("Funcionário:")));
    lblFuncionario = rotulo(this, QString(), "lblFuncionario");
    QFont fb = lblFuncionario->font();
    fb.setBold(true);
    lblFuncionario->setFont(fb);
    fl->addWidget(lblFuncionario, 1);
    l->addLayout(fl);
    auto* g = new QGridLayout;
    g->addWidget(rotulo(this, QStringLiteral("Pressão Arterial")), 0, 0);
    auto* pa = new QHBoxLayout;
    pa->addWidget(edit(this, fonte, "edtTriPA1", "TRIPA1", 60));
    pa->addWidget(rotulo(this, QStringLiteral("X")));
    pa->addWidget(edit(this, fonte, "edtTriPA2", "TRIPA2", 60));
    pa->addStretch(1);
    g->addLayout(pa, 0, 1);
    struct {
        const char* r;
        const char* nome;
        const char* c;
        const char* u;
    } campos[] = {{"Altura", "edtTriAltura", "TRIALTURA", "m"}, {"Pulso", "edtTriPulso", "TRIPULSO", "bpm"},
        {"Peso", "edtTriPeso", "TRIPESO", "KG"}, {"Temperatura", "edtTriTemperatura", "TRITEMPERATURA", "ºC"}};
    int i = 1;
    for (const auto& c : campos) {
        g->addWidget(rotulo(this, QString::fromUtf8(c.r)), i, 0);
        auto* h = new QHBoxLayout;
        h->addWidget(edit(this, fonte, c.nome, c.c, 80));
        h->addWidget(rotulo(this, QString::fromUtf8(c.u)));
        h->addStretch(1);
        g->addLayout(h, i++, 1);
    }
    l->addLayout(g);
    l->addStretch(1);
    btnConfirmar = Botao(
        this, "btnConfirmar", QStringLiteral("Confirmar"), 1, &TfrmAteTriagem::btnConfirmarClick, CorBotaoGravar());
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmAteTriagem::btnCancelarClick);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(btnConfirmar);
    b->addWidget(btnCancelar);
    l->addLayout(b);
}

void TfrmAteTriagem::btnConfirmarClick()
{
    TClientDataSet* t = dmArqClinico->cdsTriagem;
    t->CheckBrowseMode();
    if (t->ApplyUpdates(0) != 0)
        return;
    SetModalResult(mrOk);
    Close();
}

void TfrmAteTriagem::btnCancelarClick()
{
    TClientDataSet* t = dmArqClinico->cdsTriagem;
    if (editando(t))
        t->Cancel();
    if (t->ChangeCount() > 0)
        t->CancelUpdates();
    SetModalResult(mrCancel);
    Close();
}

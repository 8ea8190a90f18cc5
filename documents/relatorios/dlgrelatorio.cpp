/*
 * Builds the report dialogs' common form, their choosers and the steps from a choice to a preview.
 * A dialog's constructor creates choosers and period, each adding a row to the grid, and ends with
 * Monta; the show step then fills the dates and notes the print permission. Choosers run a search
 * form or look up a typed code, mostly through the shared datasets of dmArqConsulta, and keep the
 * code in an edit's tag, 0 meaning none. Printing goes from Abre, through Vazio where wanted, to
 * Visualiza, which owns the global report module while it runs.
 */
#include "documents/relatorios/dlgrelatorio.h"

#include "core/catalog/ArqConsulta.h"
#include "core/contratos/cadastro.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/registro/telas.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/report/vinculos.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/errors.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/vcl.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

namespace nc = catalogo::ArqConsulta;
using qv::data::TClientDataSet;

namespace {

const QString kAtencao = QStringLiteral("Atenção");

void avisa(const QString& texto, Aviso aviso)
{
    if (aviso == Aviso::ErroAtencao)
        MensagemErro(texto, kAtencao);
    else
        MsgInformacao(texto);
}

qv::ui::TEdit* editEscolha(QWidget* pai, const char* nome, bool leitura)
{
    auto* e = new qv::ui::TEdit(pai);
    e->setObjectName(QLatin1String(nome));
    if (leitura) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    // Starts as no choice: the choosers' Codigo() reads this tag, and 0 stands for none.
    qv::ui::SetTag(e, 0);
    return e;
}

qv::ui::TcxButton* botaoPesquisa(QWidget* pai, const char* nome, const QString& dica)
{
    qv::ui::TcxButton* b = TfrmPadrao::BotaoPadrao(pai, nome, QString(), 1);
    b->setIcon(TfrmPadrao::imgPadrao16(1));
    b->setToolTip(dica);
    b->setFixedSize(28, 26);
    return b;
}

// A search form of another subsystem, by class name, shown modally (or over the
// overlay); whether the user confirmed it. One not in this version is told.
bool mostraPesquisa(
    const QString& classe, QWidget* dono, bool sobreposicao, const std::function<void(QDialog*)>& prepara = {})
{
    // The form is destroyed on return, so callers read the picked row from the query module's
    // dataset, not from the dialog.
    std::unique_ptr<QDialog> dlg = qv::core::CriaTela(classe, dono);
    if (!dlg) {
        MsgInformacao(qv::core::RecursoIndisponivel(classe));
        return false;
    }
    // Runs before the form is shown, so what it sets, such as a property, is there when the form
    // opens.
    if (prepara)
        prepara(dlg.get());
    if (sobreposicao)
        if (auto* f = qobject_cast<TfrmPadrao*>(dlg.get()))
            return f->LightBox() == QDialog::Accepted;
    return dlg->exec() == QDialog::Accepted;
}

// The query module's dataset of that name when it is open and has a current row.
TClientDataSet* linhaConsulta(const QString& nome)
{
    // A null module, a dataset not found, a closed one and an empty one all give null, so callers
    // need a single test.
    TClientDataSet* ds = dmArqConsulta ? dmArqConsulta->AchaDataSet(nome) : nullptr;
    return ds && ds->Active() && !ds->IsEmpty() ? ds : nullptr;
}

// Reads a typed code: " 12 " gives 12, while blank text, "12a" or a number beyond int gives 0.
int digitos(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

bool apagaEscolha(QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    return k == Qt::Key_Delete || k == Qt::Key_Backspace;
}

bool enter(QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

} // namespace

// Turns a missing dataset into an exception, so callers can use the result without a null test.
TClientDataSet* DataSetRelatorio(const QString& modulo, const QString& nome)
{
    TClientDataSet* ds = DataSetDoModulo(modulo, nome);
    if (!ds)
        throw qv::data::EDatabaseError(QStringLiteral("%1.%2 não está disponível").arg(modulo, nome));
    return ds;
}

// --- the dialog ------------------------------------------------------------------

TfrmDlgRelatorio::TfrmDlgRelatorio(QWidget* parent, const char* objeto, const QString& titulo, int tagImprimir)
    : TfrmPadrao(parent), tagImprimir_(tagImprimir)
{
    setObjectName(QLatin1String(objeto));
    SetCaption(titulo);
    // Created here and not in Monta because the choosers add rows to grade_ during the derived
    // constructor.
    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("pnlFiltros"));
    grade_ = new QGridLayout(area_);
    grade_->setColumnStretch(1, 1);
}

void TfrmDlgRelatorio::Linha(const QString& rotulo, QWidget* controle)
{
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(controle);
    Linha(rotulo, l);
}

void TfrmDlgRelatorio::Linha(const QString& rotulo, QLayout* controles)
{
    if (!rotulo.isEmpty()) {
        auto* r = new QLabel(rotulo, area_);
        grade_->addWidget(r, linhas_, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Adding the layout also moves its widgets under area_, whatever parent they were created
    // with.
    grade_->addLayout(controles, linhas_, 1);
    ++linhas_;
}

void TfrmDlgRelatorio::Periodo(int diasAntes, int diasDepois, bool defaults)
{
    // Only the offsets are kept here; FormShow works out the dates. Periodo(30, 0) shown on 31
    // March gives 1 March to 31 March.
    diasAntes_ = diasAntes;
    diasDepois_ = diasDepois;
    periodoPadrao_ = defaults;
    edtDataInicial = new qv::ui::TDateEdit(area_);
    edtDataInicial->setObjectName(QStringLiteral("edtDataInicial"));
    edtDataInicial->setFixedWidth(110);
    edtDataFinal = new qv::ui::TDateEdit(area_);
    edtDataFinal->setObjectName(QStringLiteral("edtDataFinal"));
    edtDataFinal->setFixedWidth(110);
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(edtDataInicial);
    l->addWidget(new QLabel(QStringLiteral("a"), area_));
    l->addWidget(edtDataFinal);
    l->addStretch();
    Linha(QStringLiteral("Período"), l);
}

// Creates the button row that FormShow, HabilitaImpressao and BotaoNaLinha rely on, so it has to
// run before them.
void TfrmDlgRelatorio::Monta()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);
    raiz->addWidget(area_);
    raiz->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes_ = botoes;
    botoes->addStretch();
    btnImprimir = Botao(this, "btnImprimir", QStringLiteral("Imprimir"), tagImprimir_,
        &TfrmDlgRelatorio::btnImprimirClick, QColor(0x00, 0x00, 0x80));
    btnSair
        = Botao(this, "btnSair", QStringLiteral("Sair"), 1, &TfrmDlgRelatorio::btnSairClick, QColor(0x80, 0x00, 0x00));
    btnSair->setIcon(imgPadrao16(6));
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnSair);
    raiz->addLayout(botoes);
    setMinimumWidth(520);
}

void TfrmDlgRelatorio::BotaoNaLinha(QWidget* botao)
{
    // The position of "Imprimir" is looked up on each call, so buttons added one after another
    // stand in the order of the calls.
    botoes_->insertWidget(botoes_->indexOf(btnImprimir), botao);
}

void TfrmDlgRelatorio::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    // Read after the base show step and kept as the permission: later the button's own state may
    // also reflect a company check.
    imprimePermitido_ = btnImprimir->isEnabled();
    if (periodoPadrao_ && edtDataInicial) {
        const QDate hoje = qv::sys::Clock::today();
        edtDataInicial->SetDate(hoje.addDays(-diasAntes_));
        edtDataFinal->SetDate(hoje.addDays(diasDepois_));
    }
}

void TfrmDlgRelatorio::HabilitaImpressao(bool habilita)
{
    // Passing true cannot override a missing permission; it only lifts an earlier false.
    btnImprimir->setEnabled(habilita && imprimePermitido_);
}

QString TfrmDlgRelatorio::Data(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString TfrmDlgRelatorio::PeriodoTexto(const QString& sep) const
{
    return edtDataInicial->Text() + sep + edtDataFinal->Text();
}

void TfrmDlgRelatorio::Abre(TClientDataSet* ds, const std::function<void()>& parametros)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor even if the parameters or Open raise.
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // Closed first so that Open runs the query again with the new parameters instead of keeping
    // the rows already loaded.
    ds->Close();
    parametros();
    ds->Open();
}

bool TfrmDlgRelatorio::Vazio(TClientDataSet* ds, const QString& mensagem, Aviso aviso)
{
    if (!ds->IsEmpty())
        return false;
    avisa(mensagem, aviso);
    return true;
}

bool TfrmDlgRelatorio::Visualiza(const Modelo& modelo, const std::function<bool(TdmArqRelatorioFast*)>& dados,
    const QString& pdf, const std::function<void(TdmArqRelatorioFast*)>& depois)
{
    // Tells the guard whether this method's hourglass is still set. Qt stacks override cursors, so
    // restoring once too often would take off one set by a caller.
    bool cursor = false;
    const auto restaura = qScopeGuard([&] {
        if (cursor)
            QApplication::restoreOverrideCursor();
        // The module is a global, so it is reset to null after deletion and no other code finds a
        // dangling pointer.
        delete dmArqRelatorioFast;
        dmArqRelatorioFast = nullptr;
    });
    dmArqRelatorioFast = new TdmArqRelatorioFast();
    if (dados && !dados(dmArqRelatorioFast))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursor = true;
    QString caminho;
    CarregaRelatorio(modelo.nome, Sessao.NucCodigo, caminho);
    if (caminho.isEmpty())
        return false; // the user was told
    qv::report::Report* r = dmArqRelatorioFast->frxReport;
    r->loadFromFile(caminho);
    for (const auto& [nome, valor] : modelo.variaveis)
        r->setVariable(nome, qv::report::Report::quoted(valor));
    for (const QString& p : modelo.paginasOcultas)
        r->setPageVisible(p, false);
    // Restored before the output so that the preview does not open under the hourglass; clearing
    // the flag keeps the guard from restoring a second time.
    QApplication::restoreOverrideCursor();
    cursor = false;
    if (pdf.isEmpty())
        dmArqRelatorioFast->ExecutaRelatorio(QStringLiteral("V"));
    else
        dmArqRelatorioFast->ExecutaRelatorio(QStringLiteral("P"), pdf);
    if (depois)
        depois(dmArqRelatorioFast);
    return true;
}

bool TfrmDlgRelatorio::MostraPesquisa(const QString& classe, QWidget* dono, bool sobreposicao)
{
    return mostraPesquisa(classe, dono, sobreposicao);
}

TClientDataSet* TfrmDlgRelatorio::LinhaConsulta(const QString& nome)
{
    return linhaConsulta(nome);
}

qv::ui::TEdit* TfrmDlgRelatorio::EditEscolha(QWidget* pai, const char* nome)
{
    return editEscolha(pai, nome, true);
}

qv::ui::TcxButton* TfrmDlgRelatorio::BotaoPesquisa(QWidget* pai, const char* nome, const QString& dica)
{
    return botaoPesquisa(pai, nome, dica);
}

void TfrmDlgRelatorio::ComAvisoDeErro(const std::function<void()>& passos)
{
    // Errors derived from std::exception end here in a box, so the caller goes on as after a
    // normal return; an abort or a type outside that family passes through.
    try {
        passos();
    } catch (const qv::data::EAbort&) {
        throw; // a silent abort stays silent
    } catch (const std::exception& e) {
        // The error's own class name, without its namespaces.
        QString classe = QString::fromLatin1(typeid(e).name());
        int estado = 0;
        // The returned buffer comes from malloc and belongs to the caller, hence the free below;
        // if demangling fails, the raw name stays and free gets null, which is harmless.
        char* nome = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &estado);
        if (estado == 0 && nome)
            classe = QString::fromLatin1(nome);
        std::free(nome);
        // In qv::data::EDatabaseError the last "::" is at 8, so the text from 10 on,
        // EDatabaseError, is shown; a name without a namespace gives -1 and is kept whole.
        if (const int corte = int(classe.lastIndexOf(QStringLiteral("::"))); corte >= 0)
            classe = classe.mid(corte + 2);
        MensagemErro(classe + QStringLiteral(" Erro: ") + QString::fromUtf8(e.what()), kAtencao);
    }
}

// --- the company -------------------------------------------------------------------

TEscolhaEmpresa::TEscolhaEmpresa(TfrmDlgRelatorio* form, const Opcoes& opcoes) : QObject(form), form_(form), op_(opcoes)
{
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    // Without this option edtEmpCodigo stays null, which is why Limpa and Toma test it.
    if (op_.codigo) {
        edtEmpCodigo = editEscolha(form, "edtEmpCodigo", false);
        edtEmpCodigo->setFixedWidth(70);
        edtEmpCodigo->installEventFilter(this);
        l->addWidget(edtEmpCodigo);
    }
    btnPesqEmpresa = botaoPesquisa(form, "btnPesqEmpresa", QStringLiteral("Pesquisar empresa"));
    TfrmPadrao::LigaBotao(TfrmPadrao::ComoBotao(btnPesqEmpresa), this, &TEscolhaEmpresa::btnPesqEmpresaClick);
    l->addWidget(btnPesqEmpresa);
    edtEmpresa = editEscolha(form, op_.codigo ? "edtEmpRazaoSocial" : "edtEmpresa", true);
    l->addWidget(edtEmpresa, 1);
    if (op_.limpar) {
        btnLimparEmpresa = TfrmPadrao::BotaoPadrao(form, "btnLimparEmpresa", QString(), 1);
        btnLimparEmpresa->setIcon(TfrmPadrao::imgPadrao16(5));
        btnLimparEmpresa->setToolTip(QStringLiteral("Limpar a empresa"));
        btnLimparEmpresa->setFixedSize(28, 26);
        TfrmPadrao::LigaBotao(TfrmPadrao::ComoBotao(btnLimparEmpresa), this, &TEscolhaEmpresa::Limpa);
        l->addWidget(btnLimparEmpresa);
    }
    form->Linha(op_.rotulo, l);
}

int TEscolhaEmpresa::Codigo() const
{
    return qv::ui::Tag(edtEmpresa);
}

void TEscolhaEmpresa::Limpa()
{
    // Tag, text, code entry and razao_ describe one choice and are cleared together, so that
    // Codigo() and Razao() do not disagree.
    qv::ui::SetTag(edtEmpresa, 0);
    edtEmpresa->clear();
    if (edtEmpCodigo)
        edtEmpCodigo->clear();
    razao_.clear();
}

// Checks the company's modules, then stores the choice. A plain refusal returns before the tag and
// razao_ change, so Codigo() still gives the earlier company; ChecaModulo::Medicina instead takes
// the company despite a refusal and blocks printing.
bool TEscolhaEmpresa::Toma(int codigo, const QString& razao, bool checa)
{
    // Code 7 with the name ABC reads "ABC", "7 - ABC" or "7-ABC"; the last form stands after the
    // switch so that every path returns a text.
    auto texto = [&] {
        switch (op_.texto) {
        case TextoEmpresa::Razao:
            return razao;
        case TextoEmpresa::CodigoTracoEspacado:
            return QString::number(codigo) + QStringLiteral(" - ") + razao;
        case TextoEmpresa::CodigoTraco:
            break;
        }
        return QString::number(codigo) + QStringLiteral("-") + razao;
    };
    if (op_.textoAntesDaChecagem)
        edtEmpresa->setText(texto());
    if (checa && op_.modulo != ChecaModulo::Nenhum) {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        if (op_.modulo == ChecaModulo::Medicina) {
            // Only the answer "N" means no access; anything else counts as granted, here and in
            // the checks below.
            const bool semModulo
                = proxy.ValidaModulo(Sessao.NucCodigo, codigo, QStringLiteral("M")) == QLatin1String("N");
            if (semModulo)
                avisa(QStringLiteral("Empresa sem acesso aos Serviços de Medicina !"), op_.avisoModulo);
            // Called for both results, so that a company with the module enables printing again
            // after one without it.
            form_->HabilitaImpressao(!semModulo);
            // The company is kept although printing is off, and true is returned, so the search
            // still runs aoTomar; the focus is not moved on.
            if (semModulo) {
                if (!op_.textoAntesDaChecagem)
                    edtEmpresa->setText(texto());
                qv::ui::SetTag(edtEmpresa, codigo);
                razao_ = razao;
                return true;
            }
        } else if (op_.modulo == ChecaModulo::MedicinaRecusa) {
            if (proxy.ValidaModulo(Sessao.NucCodigo, codigo, QStringLiteral("M")) == QLatin1String("N")) {
                avisa(QStringLiteral("Empresa sem acesso a esse tipo de Serviço!"), op_.avisoModulo);
                return false;
            }
        } else {
            // One module is enough: "N" for "M" and "A" but not for "S" leaves algum true, and the
            // company is taken.
            bool algum = false;
            for (const char* m : {"M", "S", "A"})
                if (proxy.ValidaModulo(Sessao.NucCodigo, codigo, QLatin1String(m)) != QLatin1String("N"))
                    algum = true;
            if (!algum) {
                avisa(QStringLiteral("Empresa sem acesso a esse tipo de Serviço!"), op_.avisoModulo);
                return false;
            }
        }
    }
    edtEmpresa->setText(texto());
    qv::ui::SetTag(edtEmpresa, codigo);
    razao_ = razao;
    if (edtEmpCodigo)
        edtEmpCodigo->setText(QString::number(codigo));
    if (proximo)
        proximo->setFocus(Qt::TabFocusReason);
    return true;
}

void TEscolhaEmpresa::btnPesqEmpresaClick()
{
    // The contract receives the current choice and hands back the new one. There is no dataset row
    // on this path, so aoTomar is not run.
    if (op_.contrato) {
        qv::contratos::cadastro::PesquisaEmpresa escolha;
        escolha.EMPCODIGO = Codigo();
        escolha.EMPRAZAOSOCIAL = razao_;
        if (qv::contratos::Chama(escolha) && escolha.EMPCODIGO > 0)
            Toma(escolha.EMPCODIGO, escolha.EMPRAZAOSOCIAL);
        return;
    }
    TClientDataSet* lista = dmArqConsulta->DataSet(nc::cdsEmpresa::Nome);
    // The list is shared through dmArqConsulta, so the filter has to come off again or other users
    // of the list would miss rows.
    if (!op_.filtro.isEmpty()) {
        lista->SetFilter(op_.filtro);
        lista->SetFiltered(true);
    }
    // Lives to the end of the method, so the filter is still on while the row is read and aoTomar
    // runs, and comes off on every return below.
    const auto semFiltro = qScopeGuard([&] {
        if (!op_.filtro.isEmpty()) {
            lista->SetFiltered(false);
            lista->SetFilter(QString());
        }
    });
    if (!mostraPesquisa(QStringLiteral("TfrmEmpresaPesquisa"), form_, op_.sobreposicao))
        return;
    TClientDataSet* ds = linhaConsulta(nc::cdsEmpresa::Nome);
    if (!ds)
        return;
    const nc::cdsEmpresa emp(ds);
    if (Toma(emp.EMPCODIGO()->AsInteger(), emp.EMPRAZAOSOCIAL()->AsString()) && aoTomar)
        aoTomar(ds);
}

// Looks the typed code up in the same dataset the search reads, then takes the row found; aoTomar
// is not run here. Blank or non-numeric text is looked up as 0.
void TEscolhaEmpresa::CodigoDigitado()
{
    TClientDataSet* ds = dmArqConsulta->DataSet(nc::cdsEmpresa::Nome);
    const nc::cdsEmpresa emp(ds);
    const int codigo = digitos(edtEmpCodigo->text());
    TfrmDlgRelatorio::Abre(ds, [&] {
        emp.Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
        emp.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        emp.Params().TIPOPARAMETRO().SetAsInteger(2);
        emp.Params().EMPCODIGO().SetAsInteger(codigo);
        if (op_.enviaUsuario)
            emp.Params().USUCODIGO().SetAsInteger(Sessao.UsuCodigo);
    });
    // The choice has not been touched yet, so an unknown code keeps the earlier one, with the
    // typed text left in the entry.
    if (ds->IsEmpty()) {
        avisa(QStringLiteral("Código de Empresa inválida"), op_.avisoCodigo);
        return;
    }
    Toma(emp.EMPCODIGO()->AsInteger(), emp.EMPRAZAOSOCIAL()->AsString(), !op_.checaSoNaPesquisa);
}

bool TEscolhaEmpresa::eventFilter(QObject* o, QEvent* e)
{
    // Returning true consumes the key, so Enter does not go on to the dialog, where it could press
    // a default button.
    if (o == edtEmpCodigo && enter(e)) {
        TfrmPadrao::Protegido([this] { CodigoDigitado(); });
        return true;
    }
    // Delete or Backspace drops the whole choice instead of editing the digits, as the key does
    // not reach the entry.
    if (o == edtEmpCodigo && apagaEscolha(e)) {
        Limpa();
        return true;
    }
    return QObject::eventFilter(o, e);
}

// --- the provider ------------------------------------------------------------------

TEscolhaPrestador::TEscolhaPrestador(TfrmDlgRelatorio* form, bool codigo) : QObject(form), form_(form)
{
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    if (codigo) {
        edtProCodigo = editEscolha(form, "edtProCodigo", false);
        edtProCodigo->setFixedWidth(70);
        edtProCodigo->installEventFilter(this);
        l->addWidget(edtProCodigo);
    }
    btnPesqPrestador = botaoPesquisa(form, "btnPesqPrestador", QStringLiteral("Pesquisar prestador"));
    TfrmPadrao::LigaBotao(TfrmPadrao::ComoBotao(btnPesqPrestador), this, &TEscolhaPrestador::btnPesqPrestadorClick);
    l->addWidget(btnPesqPrestador);
    edtPrestador = editEscolha(form, "edtPrestador", true);
    l->addWidget(edtPrestador, 1);
    form->Linha(QStringLiteral("Prestador"), l);
}

int TEscolhaPrestador::Codigo() const
{
    return qv::ui::Tag(edtPrestador);
}

QString TEscolhaPrestador::Nome() const
{
    return edtPrestador->text();
}

void TEscolhaPrestador::Limpa()
{
    qv::ui::SetTag(edtPrestador, 0);
    edtPrestador->clear();
    if (edtProCodigo)
        edtProCodigo->clear();
}

// Takes the provider without any check, unlike the company chooser, so it cannot refuse. Writing
// the code entry also replaces what was typed with the row's own code.
void TEscolhaPrestador::Toma(int codigo, const QString& nome)
{
    edtPrestador->setText(nome);
    qv::ui::SetTag(edtPrestador, codigo);
    if (edtProCodigo)
        edtProCodigo->setText(QString::number(codigo));
    if (proximo)
        proximo->setFocus(Qt::TabFocusReason);
}

void TEscolhaPrestador::btnPesqPrestadorClick()
{
    if (!mostraPesquisa(QStringLiteral("TfrmProfPesquisa"), form_, false))
        return;
    TClientDataSet* ds = linhaConsulta(nc::cdsProfissionalPesq::Nome);
    if (!ds)
        return;
    const nc::cdsProfissionalPesq pro(ds);
    Toma(pro.PROCODIGO()->AsInteger(), pro.PRONOME()->AsString());
}

void TEscolhaPrestador::CodigoDigitado()
{
    // Enter in an empty entry does nothing: no query, no message, and the earlier choice stays.
    if (edtProCodigo->text().trimmed().isEmpty())
        return;
    TClientDataSet* ds = dmArqConsulta->DataSet(nc::cdsProfissionalPesq::Nome);
    const nc::cdsProfissionalPesq pro(ds);
    const int codigo = digitos(edtProCodigo->text());
    TfrmDlgRelatorio::Abre(ds, [&] {
        pro.Params().TPINTEGRA().SetAsInteger(2);
        pro.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        pro.Params().TIPOPARAMETRO().SetAsInteger(1);
        pro.Params().PROCODIGO().SetAsInteger(codigo);
    });
    if (ds->IsEmpty()) {
        MensagemErro(QStringLiteral("Profissinal não encontrado"), kAtencao);
        return;
    }
    Toma(pro.PROCODIGO()->AsInteger(), pro.PRONOME()->AsString());
}

bool TEscolhaPrestador::eventFilter(QObject* o, QEvent* e)
{
    // Same key handling as for the company: Enter looks up, Delete and Backspace clear, and none
    // of these reaches the entry.
    if (o == edtProCodigo && enter(e)) {
        TfrmPadrao::Protegido([this] { CodigoDigitado(); });
        return true;
    }
    if (o == edtProCodigo && apagaEscolha(e)) {
        Limpa();
        return true;
    }
    return QObject::eventFilter(o, e);
}

// --- the work post -----------------------------------------------------------------

TEscolhaPosto::TEscolhaPosto(TfrmDlgRelatorio* form, TEscolhaEmpresa* empresa)
    : QObject(form), form_(form), empresa_(empresa)
{
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    btnPesqPosto = botaoPesquisa(form, "btnPesqPosto", QStringLiteral("Pesquisar posto de trabalho"));
    TfrmPadrao::LigaBotao(TfrmPadrao::ComoBotao(btnPesqPosto), this, &TEscolhaPosto::btnPesqPostoClick);
    l->addWidget(btnPesqPosto);
    edtPosto = editEscolha(form, "edtPosto", true);
    l->addWidget(edtPosto, 1);
    form->Linha(QStringLiteral("Posto de Trabalho"), l);
}

int TEscolhaPosto::Codigo() const
{
    return qv::ui::Tag(edtPosto);
}

void TEscolhaPosto::Limpa()
{
    qv::ui::SetTag(edtPosto, 0);
    edtPosto->clear();
}

void TEscolhaPosto::btnPesqPostoClick()
{
    // Posts are queried by company, so without one the user is sent to the company's search
    // button.
    if (empresa_->Codigo() == 0) {
        MsgInformacao(QStringLiteral("Informe uma empresa antes de selecionar o Posto de Trabalho. Verifique"));
        empresa_->btnPesqEmpresa->setFocus(Qt::OtherFocusReason);
        return;
    }
    TClientDataSet* ds = dmArqConsulta->DataSet(nc::cdsPostoPesquisa::Nome);
    const nc::cdsPostoPesquisa posto(ds);
    // Opened before the form is created, so the list for this company is already loaded when it
    // shows.
    TfrmDlgRelatorio::Abre(ds, [&] {
        posto.Params().EMPCODIGO().SetAsInteger(empresa_->Codigo());
        posto.Params().TP().SetAsInteger(1);
        posto.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        posto.Params().CNPJ().SetAsString(QString());
    });
    const int empresa = empresa_->Codigo();
    if (!mostraPesquisa(QStringLiteral("TfrmPostoPesquisa"), form_, false,
            [empresa](QDialog* d) { d->setProperty("pEmpCodigo", empresa); }))
        return;
    // Serves only as a test for a current row; posto already looks at the same dataset and gives
    // the values below.
    if (!linhaConsulta(nc::cdsPostoPesquisa::Nome))
        return;
    edtPosto->setText(posto.POSNOME()->AsString());
    qv::ui::SetTag(edtPosto, posto.POSCODIGO()->AsInteger());
}

// --- the exam ----------------------------------------------------------------------

TEscolhaExame::TEscolhaExame(TfrmDlgRelatorio* form) : QObject(form), form_(form)
{
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    btnPesqExame = botaoPesquisa(form, "btnPesqExame", QStringLiteral("Pesquisar exame"));
    TfrmPadrao::LigaBotao(TfrmPadrao::ComoBotao(btnPesqExame), this, &TEscolhaExame::btnPesqExameClick);
    l->addWidget(btnPesqExame);
    edtExame = editEscolha(form, "edtExame", true);
    l->addWidget(edtExame, 1);
    form->Linha(QStringLiteral("Exame"), l);
}

int TEscolhaExame::Codigo() const
{
    return qv::ui::Tag(edtExame);
}

void TEscolhaExame::btnPesqExameClick()
{
    if (!mostraPesquisa(QStringLiteral("TfrmExamePesquisa"), form_, false))
        return;
    TClientDataSet* ds = linhaConsulta(nc::cdsExame::Nome);
    if (!ds)
        return;
    const nc::cdsExame exame(ds);
    // Code 5 named ABC shows as "5 - ABC"; the tag below carries the bare code for Codigo().
    edtExame->setText(
        QString::number(exame.EXACODIGO()->AsInteger()) + QStringLiteral(" - ") + exame.EXANOMECOMERCIAL()->AsString());
    qv::ui::SetTag(edtExame, exame.EXACODIGO()->AsInteger());
}

/*
 * Prints referral guides or exam requests for the pending rows that another screen has left in
 * cdsRelExaPendente. FormShow derives the sector list from those rows, the user marks sectors and
 * picks a doctor or provider, and Imprimir turns the choices into a filter on the same dataset.
 * The report then goes out in a single run, or as one PDF per employee. The pending dataset is
 * shared state: Imprimir leaves its filter on it and FormClose takes it off. Before each run
 * configura sets the order and the report variables, which depend on the current filter.
 */
#include "documents/relatorios/impencaminhamento.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/datamodules/modulodados.h"
#include "core/registro/telas.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/report/vinculos.h"
#include "core/session/sessao.h"
#include "core/util/arquivos.h"
#include "core/util/documentos.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "documents/catalog/ImpEncaminhamento.h"
#include "platform/data/dataset.h"
#include "platform/pdf/paginas.h"
#include "platform/report/error.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "registry/profissional/pesquisas.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSaveFile>
#include <QScopeGuard>

#include <memory>
#include <vector>

namespace nc = catalogo::ArqConsulta;
namespace nie = catalogo::frmImpEncaminhamento;
using qv::data::TClientDataSet;

namespace {

// The provider and the sectors, in a module of the form's own.
class TdmImpEncaminhamento : public TModuloDados {
public:
    explicit TdmImpEncaminhamento(QObject* dono)
        : TModuloDados(QStringLiteral("TfrmImpEncaminhamento"), QStringLiteral("dmImpEncaminhamento"), dono)
    {
        // The constructor creates the datasets at once, because the form asks for them by name
        // right after building this module.
        CriaDoCatalogo(GanchosModulo::Nenhum());
    }
};

// Builds the key list for SetIndexFieldNames; the first name is the leading key, so names A and B
// give "A;B".
QString ordemFicha(std::initializer_list<QLatin1String> campos)
{
    QStringList l;
    for (QLatin1String c : campos)
        l << QString(c);
    return l.join(QLatin1Char(';'));
}

} // namespace

TfrmImpEncaminhamento::TfrmImpEncaminhamento(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmImpEncaminhamento", QStringLiteral("Impressão de Encaminhamentos"), 1)
{
    // The guide's provider row is the report dataset "dsFichaEncaminhamentoPro"
    // while the form exists.
    RegistraModuloRelatorio(objectName(), this);
    listas_ = new TdmImpEncaminhamento(this);
    cdsProfissional = listas_->DataSet(nie::cdsProfissional::Nome);
    cdsSetor = listas_->DataSet(nie::cdsSetor::Nome);
    dsSetor = new qv::data::TDataSource(cdsSetor, this);

    rgModo = new qv::ui::TRadioGroup(QStringLiteral(" Modo encaminhamento "), this);
    rgModo->setObjectName(QStringLiteral("rgModo"));
    rgModo->SetItems({QStringLiteral("Guia"), QStringLiteral("Solicitação")});
    rgModo->SetColumns(2);
    // The index is set before the handler is connected. rgModoClick writes to the label and the
    // edits, which are created further down, so it must not run yet.
    rgModo->SetItemIndex(Solicitacao);
    connect(rgModo, &qv::ui::TRadioGroup::OnClick, this, [this] { Protegido([this] { rgModoClick(); }); });
    Linha(QString(), rgModo);

    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    lblTipoPesquisa = new QLabel(QStringLiteral("Médico"), this);
    lblTipoPesquisa->setObjectName(QStringLiteral("lblTipoPesquisa"));
    lblTipoPesquisa->setMinimumWidth(70);
    btnPesqProfissional = BotaoPesquisa(this, "btnPesqProfissional", QStringLiteral("Pesquisar"));
    LigaBotao(ComoBotao(btnPesqProfissional), this, &TfrmImpEncaminhamento::btnPesqProfissionalClick);
    edtMedCodigo = EditEscolha(this, "edtMedCodigo");
    edtMedCodigo->setFixedWidth(70);
    edtMedNome = EditEscolha(this, "edtMedNome");
    l->addWidget(lblTipoPesquisa);
    l->addWidget(btnPesqProfissional);
    l->addWidget(edtMedCodigo);
    l->addWidget(edtMedNome, 1);
    Linha(QString(), l);

    using S = nie::cdsSetor::Campo;
    grdSetor = new qv::ui::TDBGrid(this);
    grdSetor->setObjectName(QStringLiteral("grdSetor"));
    grdSetor->SetDataSource(dsSetor);
    grdSetor->setColumnWidth(grdSetor->AddCheckColumn(QString(S::selecionado), QStringLiteral(" ")), 28);
    grdSetor->AddColumn(QString(S::SETCODIGO), QStringLiteral("Código"), 70);
    grdSetor->AddColumn(QString(S::SETNOME), QStringLiteral("Setor"), 320);
    grdSetor->setMinimumHeight(160);
    Linha(QStringLiteral("Setores"), grdSetor);
    ckTodos = new qv::ui::TCheckBox(QStringLiteral("Selecionar todos"), this);
    ckTodos->setObjectName(QStringLiteral("ckTodos"));
    LigaBotao(ckTodos, this, &TfrmImpEncaminhamento::ckTodosClick);
    Linha(QString(), ckTodos);

    auto* opcoes = new QHBoxLayout;
    opcoes->setContentsMargins(0, 0, 0, 0);
    rgTipoExame = new qv::ui::TRadioGroup(QStringLiteral(" Agrupar "), this);
    rgTipoExame->setObjectName(QStringLiteral("rgTipoExame"));
    rgTipoExame->SetItems({QStringLiteral("Funcionário"), QStringLiteral("Tipo de Exame")});
    rgTipoExame->SetColumns(2);
    rgTipoExame->SetItemIndex(PorFuncionario);
    rgTipoImpressao = new qv::ui::TRadioGroup(QStringLiteral(" Gerar "), this);
    rgTipoImpressao->setObjectName(QStringLiteral("rgTipoImpressao"));
    rgTipoImpressao->SetItems({QStringLiteral("Impressão"), QStringLiteral("PDF")});
    rgTipoImpressao->SetColumns(2);
    rgTipoImpressao->SetItemIndex(Impressao);
    connect(rgTipoImpressao, &qv::ui::TRadioGroup::OnClick, this,
        [this] { Protegido([this] { rgTipoImpressaoClick(); }); });
    opcoes->addWidget(rgTipoExame);
    opcoes->addWidget(rgTipoImpressao);
    Linha(QString(), opcoes);

    auto* pasta = new QHBoxLayout;
    pasta->setContentsMargins(0, 0, 0, 0);
    edtDiretorio = new qv::ui::TEdit(this);
    edtDiretorio->setObjectName(QStringLiteral("edtDiretorio"));
    btnDiretorio = BotaoPesquisa(this, "btnDiretorio", QStringLiteral("Selecionar a pasta dos PDFs"));
    LigaBotao(ComoBotao(btnDiretorio), this, &TfrmImpEncaminhamento::btnDiretorioClick);
    pasta->addWidget(edtDiretorio, 1);
    pasta->addWidget(btnDiretorio);
    Linha(QStringLiteral("Pasta"), pasta);
    pbProgresso = new QProgressBar(this);
    pbProgresso->setObjectName(QStringLiteral("pbProgresso"));
    pbProgresso->setVisible(false);
    Linha(QString(), pbProgresso);
    Monta();
    setMinimumWidth(640);
    // The starting index was set before its handler was connected, so the handler is called by
    // hand to bring btnDiretorio into line: disabled, as the start is Impressao.
    rgTipoImpressaoClick();
}

TfrmImpEncaminhamento::~TfrmImpEncaminhamento()
{
    // Takes back the registration made in the constructor, so that no entry is left pointing to a
    // destroyed form.
    RemoveModuloRelatorio(this);
}

void TfrmImpEncaminhamento::FormShow(QObject* sender)
{
    TfrmDlgRelatorio::FormShow(sender);
    rgTipoImpressaoClick();
    // Closing and creating again leaves both lists empty at each show, so marks and provider rows
    // of an earlier one do not carry over.
    cdsProfissional->Close();
    cdsProfissional->CreateDataSet();
    cdsSetor->Close();
    cdsSetor->CreateDataSet();
    const nie::cdsSetor setores(cdsSetor);
    const nc::cdsRelExaPendente pendentes = nc::cdsRelExaPendente::De(dmArqConsulta);
    // Without open pending rows the sector list stays empty, and Imprimir then stops at its sector
    // check.
    if (!pendentes->Active())
        return;
    // The sectors of the pending rows, each once, in the order met.
    QSet<int> vistos;
    pendentes->DisableControls();
    // The guard turns the controls back on however the method ends, an exception included.
    const auto religa = qScopeGuard([&] { pendentes->EnableControls(); });
    const qv::data::TBookmark aqui = pendentes->GetBookmark();
    for (pendentes->First(); !pendentes->Eof(); pendentes->Next()) {
        const int codigo = pendentes.SETCODIGO()->AsInteger();
        // Rows with sector codes 5, 5, 2, 5 give two lines, 5 and then 2.
        if (vistos.contains(codigo))
            continue;
        vistos.insert(codigo);
        cdsSetor->Append();
        setores.selecionado()->SetAsString(QStringLiteral("N"));
        setores.SETCODIGO()->SetAsInteger(codigo);
        setores.SETNOME()->SetAsString(pendentes.SETNOME()->AsString());
        cdsSetor->Post();
    }
    // The walk moved the cursor of a dataset that belongs to dmArqConsulta and not to this form,
    // so it goes back to the row it was on, if the bookmark still holds.
    if (pendentes->BookmarkValid(aqui))
        pendentes->GotoBookmark(aqui);
    cdsSetor->First();
}

void TfrmImpEncaminhamento::FormClose(QObject* sender)
{
    TfrmDlgRelatorio::FormClose(sender);
    const nc::cdsRelExaPendente pendentes = nc::cdsRelExaPendente::De(dmArqConsulta);
    // Removes the filter Imprimir left behind; otherwise other users of this dataset would go on
    // seeing only the printed rows.
    pendentes->SetFilter(QString());
    pendentes->SetFiltered(false);
}

// The two modes choose from different searches, so a choice made in one does not fit the other.
// Code, tag, name, registration and provider row are all cleared together, which makes Imprimir
// ask for a doctor again in request mode.
void TfrmImpEncaminhamento::rgModoClick()
{
    lblTipoPesquisa->setText(rgModo->ItemIndex() == Guia ? QStringLiteral("Prestador") : QStringLiteral("Médico"));
    edtMedCodigo->clear();
    qv::ui::SetTag(edtMedCodigo, 0);
    edtMedNome->clear();
    sProRegistro.clear();
    // The dataset is created only in FormShow, so it may still be closed when the mode changes.
    if (cdsProfissional->Active())
        cdsProfissional->EmptyDataSet();
}

void TfrmImpEncaminhamento::rgTipoImpressaoClick()
{
    btnDiretorio->setEnabled(rgTipoImpressao->ItemIndex() == Pdf);
}

void TfrmImpEncaminhamento::ckTodosClick()
{
    const nie::cdsSetor setores(cdsSetor);
    if (!cdsSetor->Active())
        return;
    cdsSetor->DisableControls();
    const auto religa = qScopeGuard([&] { cdsSetor->EnableControls(); });
    // Each row takes the state of the box, so unticking it also clears marks made by hand. "S" is
    // the value that the filter in Imprimir looks for.
    for (cdsSetor->First(); !cdsSetor->Eof(); cdsSetor->Next()) {
        cdsSetor->Edit();
        setores.selecionado()->SetAsString(ckTodos->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
        cdsSetor->Post();
    }
    cdsSetor->First();
}

void TfrmImpEncaminhamento::btnDiretorioClick()
{
    const QString pasta = SelecionaPasta(QStringLiteral("Selecione uma pasta"), this);
    // An empty result keeps the folder already in the field.
    if (!pasta.isEmpty())
        edtDiretorio->setText(pasta);
}

void TfrmImpEncaminhamento::btnPesqProfissionalClick()
{
    // Request mode loads the doctors of iEmpCodigo before the search opens, then reads the chosen
    // one from the current row of that same dataset. Guide mode uses the general provider search
    // and copies the row into the form's own dataset, because the guide template prints the
    // provider's details from there.
    if (rgModo->ItemIndex() == Solicitacao) {
        const nc::cdsEmpProfissional medicos = nc::cdsEmpProfissional::De(dmArqConsulta);
        Abre(medicos, [&] { medicos.Params().EMPCODIGO().SetAsInteger(iEmpCodigo); });
        TfrmPesqEmpMedico pesquisa(this);
        pesquisa.EmpCodigo = iEmpCodigo;
        if (pesquisa.exec() != QDialog::Accepted || !LinhaConsulta(nc::cdsEmpProfissional::Nome))
            return;
        edtMedCodigo->setText(QString::number(medicos.PROCODIGO()->AsInteger()));
        qv::ui::SetTag(edtMedCodigo, medicos.PROCODIGO()->AsInteger());
        edtMedNome->setText(medicos.PRONOME()->AsString());
        sProRegistro = medicos.PROREGISTRO()->AsString();
    } else {
        if (!MostraPesquisa(QStringLiteral("TfrmPrestadorPesquisa"), this))
            return;
        TClientDataSet* linha = LinhaConsulta(nc::cdsProfissional::Nome);
        if (!linha)
            return;
        const nc::cdsProfissional pro(linha);
        const nie::cdsProfissional escolhido(cdsProfissional);
        edtMedCodigo->setText(QString::number(pro.PROCODIGO()->AsInteger()));
        qv::ui::SetTag(edtMedCodigo, pro.PROCODIGO()->AsInteger());
        edtMedNome->setText(pro.PRONOME()->AsString());
        // Emptying first keeps the dataset at one row, so a second search replaces the provider
        // and does not add another.
        cdsProfissional->EmptyDataSet();
        cdsProfissional->Append();
        escolhido.PROCODIGO()->SetValue(pro.PROCODIGO()->Value());
        escolhido.PRONOME()->SetValue(pro.PRONOME()->Value());
        escolhido.PROCNPJ()->SetValue(pro.PROCNPJ()->Value());
        escolhido.PROTIPOTELEFONE()->SetValue(pro.PROTIPOTELEFONE()->Value());
        escolhido.PRODDD()->SetValue(pro.PRODDD()->Value());
        escolhido.PROTELEFONE()->SetValue(pro.PROTELEFONE()->Value());
        escolhido.PROTIPOENDERECO()->SetValue(pro.PROTIPOENDERECO()->Value());
        escolhido.PROENDERECO()->SetValue(pro.PROENDERECO()->Value());
        escolhido.PROENDERECONUMERO()->SetValue(pro.PROENDERECONUMERO()->Value());
        escolhido.PROCOMPLEMENTO()->SetValue(pro.PROCOMPLEMENTO()->Value());
        escolhido.PROBAIRRO()->SetValue(pro.PROBAIRRO()->Value());
        escolhido.PROCIDADE()->SetValue(pro.PROCIDADE()->Value());
        escolhido.PROESTADO()->SetValue(pro.PROESTADO()->Value());
        escolhido.PROCEP()->SetValue(pro.PROCEP()->Value());
        cdsProfissional->Post();
    }
    rgTipoExame->setFocus(Qt::TabFocusReason);
}

// Codes 4 and 7 build " SETCODIGO = 4 OR  SETCODIGO = 7 OR ", and chop(3) takes off the last "OR
// ". The parentheses keep the OR terms together when an AND follows. The list must hold at least
// one code, or the parentheses would be left empty; Imprimir checks this before calling.
// filtroExame is appended without parentheses of its own, so it has to stand as a single AND term.
QString TfrmImpEncaminhamento::FiltroSetores(const QList<int>& setores, int modo, const QString& filtroExame)
{
    QString condicao = QStringLiteral(" ");
    for (int codigo : setores)
        condicao += QStringLiteral(" SETCODIGO = ") + QString::number(codigo) + QStringLiteral(" OR ");
    condicao.chop(3);
    // A request is for the complementary exams: the clinical exam (its kind 3,
    // whatever its code in the núcleo) stays out, and the exclusion filter of
    // the pending screen does not apply.
    if (modo == Solicitacao)
        return QStringLiteral("( ") + condicao + QStringLiteral(") AND ( EXAATETIPO <> 3 )");
    QString filtro = QStringLiteral("( ") + condicao + QStringLiteral(")");
    if (!filtroExame.trimmed().isEmpty())
        filtro += QStringLiteral(" AND ") + filtroExame;
    return filtro;
}

// Returns the text of an expression, not a value. By exam type, employee 12 with type 3 gives
// "12.3"; the dot keeps that apart from employee 1 with type 23, as both would otherwise read
// "123".
QString TfrmImpEncaminhamento::Agrupador(int agrupar)
{
    if (agrupar == PorTipoExame)
        return QStringLiteral(
            "VarToStr(<dsFichaEncaminhamento.\"FUNCODIGO\">)+'.'+VarToStr(<dsFichaEncaminhamento.\"TEXCODIGO\">)");
    return QStringLiteral("VarToStr(<dsFichaEncaminhamento.\"FUNCODIGO\">)");
}

// Returns a file name that is unique within one run and records it in usados, so the caller must
// pass the same set for each employee. Two employees named "Ana Lima" get "Ana Lima.pdf" and "Ana
// Lima (2).pdf".
QString TfrmImpEncaminhamento::NomePdf(const QString& funNome, int funCodigo, QSet<QString>& usados)
{
    QString nome = LimpaNomeArquivo(funNome).remove(QLatin1Char('"')).simplified();
    // Dots and spaces at the ends are removed, since Windows drops trailing ones and a leading dot
    // hides a file on Unix systems. A name made only of these becomes empty and, for code 15,
    // falls back to "Funcionário 15".
    while (!nome.isEmpty() && (nome.front() == QLatin1Char('.') || nome.front() == QLatin1Char(' ')))
        nome.remove(0, 1);
    while (!nome.isEmpty() && (nome.back() == QLatin1Char('.') || nome.back() == QLatin1Char(' ')))
        nome.chop(1);
    if (nome.isEmpty())
        nome = QStringLiteral("Funcionário ") + QString::number(funCodigo);
    // The cut comes before the numbering, so it can't remove the suffix, and two long names that
    // become equal through it are still told apart below.
    nome = nome.left(120);
    QString escolhido = nome;
    // Names are compared in lower case because some file systems treat "ANA" and "Ana" as the same
    // file.
    for (int n = 2; usados.contains(escolhido.toLower()); ++n)
        escolhido = nome + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
    usados.insert(escolhido.toLower());
    return escolhido + QStringLiteral(".pdf");
}

// Sets the row order and the report variables for one run. It must be called after the filter on
// the pending rows is in place, because guide mode looks up the coordinating doctor from the row
// that First lands on.
void TfrmImpEncaminhamento::configura(TdmArqRelatorioFast* m)
{
    using C = nc::cdsRelExaPendente::Campo;
    const nc::cdsRelExaPendente pendentes = nc::cdsRelExaPendente::De(dmArqConsulta);
    const int agrupar = rgTipoExame->ItemIndex();
    // Rows of one group must lie together, as a group band starts anew when its value changes.
    // When grouping by exam type, TEXCODIGO therefore comes ahead of the exam name, so one
    // employee's exams of the same type are adjacent.
    pendentes->SetIndexFieldNames(agrupar == PorTipoExame
            ? ordemFicha({C::SETNOME, C::FUNNOME, C::TEXCODIGO, C::EXANOMECOMERCIAL})
            : ordemFicha({C::SETNOME, C::FUNNOME, C::EXANOMECOMERCIAL}));
    pendentes->First();
    qv::report::Report* r = m->frxReport;
    r->setVariable(QStringLiteral("AGRUPADOR"), qv::report::Report::quoted(Agrupador(agrupar)));
    if (rgModo->ItemIndex() == Solicitacao) {
        // The variables are named after the fields they show.
        using M = nc::cdsEmpProfissional::Campo;
        r->setVariable(QString(M::PRONOME), qv::report::Report::quoted(edtMedNome->text()));
        r->setVariable(QString(M::PROREGISTRO), qv::report::Report::quoted(sProRegistro));
    } else {
        int codigo = 0;
        QString coordenador;
        {
            // The call fills codigo and coordenador, and only the name goes to the report. The
            // inner block ends the proxy's life as soon as the answer is in.
            TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
            proxy.MedicoCoordenador(
                iEmpCodigo, Sessao.NucCodigo, pendentes.FUNCODIGO()->AsInteger(), codigo, coordenador);
        }
        using E = nc::cdsEmpresa::Campo;
        r->setVariable(QString(E::EMPRAZAOSOCIAL), qv::report::Report::quoted(sEmpresa));
        r->setVariable(QString(E::EMPCNPJ), qv::report::Report::quoted(FormataCNPJ(sCNPJ)));
        r->setVariable(QStringLiteral("MEDICOCOORDENADOR"), qv::report::Report::quoted(coordenador));
    }
}

// An empty path selects the "V" run; any other path selects "P" and is passed on as its target.
// Calling configura here means each run gets variables that match the filter of the moment.
void TfrmImpEncaminhamento::saida(TdmArqRelatorioFast* m, const QString& pdf)
{
    configura(m);
    if (pdf.isEmpty())
        m->ExecutaRelatorio(QStringLiteral("V"));
    else
        m->ExecutaRelatorio(QStringLiteral("P"), pdf);
}

// Input is checked first, while nothing has been changed yet. Then the marked sectors become the
// filter, the template is loaded, and one of three ways is taken: a single run, one export per
// employee when PdfA is set, or one joint document that is cut into files.
void TfrmImpEncaminhamento::Imprimir()
{
    const int modo = rgModo->ItemIndex();
    if (modo == Solicitacao && edtMedNome->text().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Selecione um médico"));
        btnPesqProfissional->setFocus(Qt::OtherFocusReason);
        return;
    }
    const bool emPdf = rgTipoImpressao->ItemIndex() == Pdf;
    QString pasta;
    if (emPdf) {
        pasta = edtDiretorio->text().trimmed();
        if (pasta.isEmpty() || !QFileInfo(pasta).isDir()) {
            MsgInformacao(QStringLiteral("Caminho inválido"));
            edtDiretorio->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Resolved only after the isDir test, since canonicalFilePath returns an empty string for
        // a path that does not exist.
        pasta = QFileInfo(pasta).canonicalFilePath();
    }
    const nc::cdsRelExaPendente pendentes = nc::cdsRelExaPendente::De(dmArqConsulta);
    const nie::cdsSetor setores(cdsSetor);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Tells the guard whether the wait cursor is still on. The early exits that show something to
    // the user restore it themselves and clear the flag, so that it is restored once and not
    // twice.
    bool cursor = true;
    // Runs on each exit below, exceptions included. Without it the grid would go on showing only
    // the marked sectors, and the global dmArqRelatorioFast would outlive the print. The filter on
    // the pending rows is not touched here.
    const auto limpa = qScopeGuard([&] {
        if (cursor)
            QApplication::restoreOverrideCursor();
        cdsSetor->SetFiltered(false);
        cdsSetor->SetFilter(QString());
        pbProgresso->setVisible(false);
        delete dmArqRelatorioFast;
        dmArqRelatorioFast = nullptr;
    });
    dmArqRelatorioFast = new TdmArqRelatorioFast();
    cdsSetor->SetFilter(QStringLiteral("selecionado = 'S'"));
    cdsSetor->SetFiltered(true);
    // IsEmpty sees only the filtered rows, so this covers both an empty list and one without
    // marks.
    if (cdsSetor->IsEmpty()) {
        QApplication::restoreOverrideCursor();
        cursor = false;
        MsgInformacao(QStringLiteral("Selecione pelo menos um Setor para imprimir os Encaminhamentos"));
        return;
    }
    QList<int> marcados;
    for (cdsSetor->First(); !cdsSetor->Eof(); cdsSetor->Next())
        marcados << setores.SETCODIGO()->AsInteger();
    const QString filtro = FiltroSetores(marcados, modo, sFiltroExame);
    // Stays on after the method returns, until FormClose or the next print.
    pendentes->SetFilter(filtro);
    pendentes->SetFiltered(true);

    QString caminho;
    CarregaRelatorio(modo == Solicitacao ? QStringLiteral("FichaEncaminhamento.fr3")
                                         : QStringLiteral("FichaEncaminhamentoEmpresa.fr3"),
        Sessao.NucCodigo, caminho);
    if (caminho.isEmpty())
        return; // the user was told
    dmArqRelatorioFast->frxReport->loadFromFile(caminho);

    if (!emPdf) {
        QApplication::restoreOverrideCursor();
        cursor = false;
        saida(dmArqRelatorioFast, QString());
        return;
    }
    // One PDF per employee of the filtered rows, in the order they come.
    pbProgresso->setMaximum(pendentes->RecordCount());
    pbProgresso->setValue(0);
    pbProgresso->setVisible(true);
    // The employees are collected before any export, because the loops below change the filter of
    // the very dataset being walked here.
    QList<QPair<int, QString>> funcionarios;
    {
        QSet<int> vistos;
        pendentes->DisableControls();
        const auto religa = qScopeGuard([&] { pendentes->EnableControls(); });
        for (pendentes->First(); !pendentes->Eof(); pendentes->Next()) {
            const int codigo = pendentes.FUNCODIGO()->AsInteger();
            if (!vistos.contains(codigo)) {
                vistos.insert(codigo);
                funcionarios.append({codigo, pendentes.FUNNOME()->AsString()});
                // The bar counts the rows read and then the employees exported: 10 rows with 3
                // employees end at a maximum of 13.
                pbProgresso->setMaximum(pbProgresso->maximum() + 1);
            }
            pbProgresso->setValue(pbProgresso->value() + 1);
        }
    }
    QSet<QString> usados;
    const QDir destino(pasta);
    if (dmArqRelatorioFast->frxPDFExport1.PdfA) {
        // An archived document carries its own identification: one export each.
        for (const auto& [codigo, nome] : funcionarios) {
            // The employee's condition is added to the sector filter, so the file holds only the
            // chosen sectors of that employee.
            pendentes->SetFilter(
                filtro + QStringLiteral(" AND ( FUNCODIGO = ") + QString::number(codigo) + QStringLiteral(" )"));
            pbProgresso->setValue(pbProgresso->value() + 1);
            // Lets the progress bar repaint but holds back clicks and keys, so the user can't
            // start a second print or close the form in the middle of the loop.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            saida(dmArqRelatorioFast, destino.filePath(NomePdf(nome, codigo, usados)));
        }
        // Back to the filter of all chosen sectors, in place of the last employee's.
        pendentes->SetFilter(filtro);
        return;
    }
    // Every employee's guides prepared in turn and drawn as one document, then
    // cut into a file each: the fonts are embedded once, not once per file.
    qv::report::Report* r = dmArqRelatorioFast->frxReport;
    qv::report::PreparedReport todos;
    std::vector<qv::pdf::FaixaPaginas> faixas;
    QStringList arquivos;
    for (const auto& [codigo, nome] : funcionarios) {
        pendentes->SetFilter(
            filtro + QStringLiteral(" AND ( FUNCODIGO = ") + QString::number(codigo) + QStringLiteral(" )"));
        pbProgresso->setValue(pbProgresso->value() + 1);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Has to come after the new filter and before prepare, which uses the order and variables
        // set here.
        configura(dmArqRelatorioFast);
        r->prepare();
        // An employee without pages would give an empty range to cut. The exception ends the whole
        // run, and since the files are written only after this loop, none exists yet.
        if (r->pageCount() == 0)
            throw qv::report::ReportError(QStringLiteral("O relatório não tem páginas"));
        // Keeps where this employee's pages start in the joint document and how many there are.
        // faixas and arquivos grow in step, so the same index means the same employee in both.
        const int primeira = qv::report::appendPrepared(todos, r->prepared());
        faixas.push_back({primeira, r->pageCount()});
        arquivos << destino.filePath(NomePdf(nome, codigo, usados));
    }
    pendentes->SetFilter(filtro);
    // With no employees there is nothing to draw or cut, and no file is made.
    if (faixas.empty())
        return;
    QByteArray pdf;
    {
        // The block closes the buffer before the bytes in pdf are read for cutting.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        qv::report::writePreparedPdf(todos, &buffer, qv::report::PdfOptions(), r->reportTemplate().name);
    }
    qv::pdf::SeparaPaginas(pdf, faixas, [&](int i, const QByteArray& documento) {
        const QString& caminho = arquivos[i];
        // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
        // write leaves an older file of that name intact, while a successful one replaces it. A
        // failure stops the run, but files already committed stay in the folder.
        QSaveFile f(caminho);
        if (!f.open(QIODevice::WriteOnly) || f.write(documento) != documento.size() || !f.commit())
            throw qv::report::ReportError(
                QStringLiteral("Não foi possível gravar \"%1\": %2").arg(caminho, f.errorString()));
    });
}

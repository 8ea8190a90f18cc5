// The day book's actions on the current scheduling that leave its status alone:
// the print menu "Imprimir", the attachments (tab "Anexos") and the risks of
// the employee's GHE (tab "Riscos").
#include "core/arquivos/armazenamento.h"
#include "core/catalog/ArqConsulta.h"
#include "core/catalog/ArqMain.h"
#include "core/contratos/risco.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/registro/telas.h"
#include "core/remote/proxies/TsmAnaliseRiscoClient.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "medicine/asorapido/asorapido.h"
#include "medicine/atendimento/agendamento.h"
#include "medicine/atendimento/gerenciamento.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/impressao/ImpressaoASO.h"
#include "medicine/impressao/trabalho.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/form.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>

#include <memory>
#include <stdexcept>

using qv::data::Reabre;
using qv::data::TClientDataSet;

namespace nc = catalogo::ArqClinico;
namespace nmn = catalogo::ArqMain;

namespace acoesagenda {

// The wrapper is built around the shared cdsAtendimento dataset, so its fields are those of the
// scheduling that is current in the day list. Callers check temAgendamento() first, or are reached
// from a method that did, since without a row there is nothing to read.
nc::cdsAtendimento agendamento()
{
    return nc::cdsAtendimento(dmArqClinico->cdsAtendimento);
}

// A closed list counts as having no scheduling. Active() is tested first, so IsEmpty() is asked of
// an open dataset.
bool temAgendamento()
{
    TClientDataSet* ds = dmArqClinico->cdsAtendimento;
    return ds->Active() && !ds->IsEmpty();
}

// One print job's report module, freed afterwards also when the print fails.
using Job = qv::medicine::TrabalhoRelatorio;

// The types a scheduling's attachment may have, which alone are opened.
bool anexavel(const QString& arquivo)
{
    // The test looks at the last suffix of the name and not at the content: "laudo.PDF" passes
    // because of the lower-casing, "laudo.pdf.exe" has the suffix "exe" and fails.
    const QString tipo = QFileInfo(arquivo).suffix().toLower();
    return tipo == QLatin1String("jpg") || tipo == QLatin1String("jpeg") || tipo == QLatin1String("pdf");
}

// The time of the certificate with "H" for the separator (08H15).
QString horaAtestado(const QDateTime& t)
{
    // The text is joined from three parts because an unquoted H inside one Qt format string would
    // itself be read as an hour field. "hh" and "mm" keep the leading zeros.
    return t.toString(QStringLiteral("hh")) + QLatin1Char('H') + t.toString(QStringLiteral("mm"));
}

// Reads one employee as of a day into the shared cdsFuncionario. A null QTime with a valid date
// gives midnight, so the date parameter carries no time of day. The ASO actions call this before
// they look into cdsExaClinico.
void reabreFuncionario(int funCodigo, const QDate& data)
{
    Reabre(dmArqClinico->cdsFuncionario,
        {{nc::cdsFuncionario::Param::FUNCODIGO, funCodigo},
            {nc::cdsFuncionario::Param::FEADATA, QDateTime(data, QTime())}});
}

} // namespace acoesagenda

// Returns a reference to the one function object of the process, created on the first call.
// Whatever is assigned through it answers later calls too, so a test that replaces the picker
// should put the previous one back.
std::function<QString(QWidget*, const QString&)>& TfrmGerenciamentoAtendimento::EscolheArquivo()
{
    static std::function<QString(QWidget*, const QString&)> escolhe = [](QWidget* dono, const QString& filtro) {
        return QFileDialog::getOpenFileName(dono, QStringLiteral("Anexar Arquivo"), QString(), filtro);
    };
    return escolhe;
}

// A value that is not a number counts as unset, because toInt() then leaves ok false: with "abc"
// the general núcleo is 3 and BucketAnexos(3) reads QUILVANE_BUCKET_GERAL. A bucket variable that
// is not set gives an empty name.
QString TfrmGerenciamentoAtendimento::BucketAnexos(int nucCodigo)
{
    bool ok = false;
    int geral = qEnvironmentVariable("QUILVANE_NUCLEO_BUCKET_GERAL").trimmed().toInt(&ok);
    if (!ok)
        geral = 3;
    return nucCodigo == geral ? qEnvironmentVariable("QUILVANE_BUCKET_GERAL")
                              : qEnvironmentVariable("QUILVANE_BUCKET_ARQUIVOS_EMPRESAS");
}

// Needs btnImprimir with its menu, the attachment and risk grids and the cdsFunRiscos dataset to
// exist already, since all of them are used here without a check.
void TfrmGerenciamentoAtendimento::criaAcoes()
{
    QMenu* menu = btnImprimir->DropDownMenu();
    menu->setObjectName(QStringLiteral("pmImprimir"));
    // Creates one menu entry, names the QAction so that it can be found by object name, and
    // connects it through LigaAcao. The menu is a parameter because the same helper fills the
    // submenu "ASO Gráfica".
    auto acao = [this](QMenu* m, const char* nome, const QString& titulo, auto handler) {
        QAction* a = m->addAction(titulo);
        a->setObjectName(QString::fromLatin1(nome));
        LigaAcao(a, this, handler);
        return a;
    };
    mmAtendimentos = acao(menu, "mmAtendimentos", QStringLiteral("Atendimentos"), [this] { AtendimentosClick(); });
    mmAtestadoHoras
        = acao(menu, "mmAtestadoHoras", QStringLiteral("Atestado de Horas"), [this] { AtestadoHorasClick(); });
    mmDeclaracaoDeficiencia = acao(menu, "mmDeclaracaoDeficiencia", QStringLiteral("Declaração de Deficiencia"),
        [this] { DeclaracaoDeficienciaClick(); });
    // The lambda captures this and reads mmASO when the entry is triggered, by which time the
    // member is assigned. ASOClick compares this pointer with mmASOFichaClinica to tell the two
    // entries apart.
    mmASO = acao(menu, "mmASO", QStringLiteral("ASO"), [this] { ASOClick(mmASO); });
    QMenu* grafica = menu->addMenu(QStringLiteral("ASO Gráfica"));
    grafica->setObjectName(QStringLiteral("mmASOGrafica"));
    mmASOComData = acao(grafica, "mmASOComData", QStringLiteral("Com Data dos Exames Complementares"),
        [this] { ASOGraficaClick(true); });
    mmASOSemData = acao(grafica, "mmASOSemData", QStringLiteral("Sem Data dos Exames Complementares"),
        [this] { ASOGraficaClick(false); });
    mmASOFichaClinica = acao(
        menu, "mmASOFichaClinica", QStringLiteral("ASO + Ficha Clínica"), [this] { ASOClick(mmASOFichaClinica); });
    mmExameGuia = acao(menu, "mmExameGuia", QStringLiteral("Exame/Guia"), [this] { ExameGuiaClick(); });

    // A double click on a row does the same as the button. Grid signals do not pass through
    // LigaAcao, so the handler is wrapped in Protegido here.
    connect(
        dbgAnexos, &qv::ui::TDBGrid::OnDblClick, this, [this] { Protegido([this] { btnVisualizarArquivoClick(); }); });
    // "Exibir no ASO" is shown, not changed here.
    if (qv::data::TField* f = dmArqClinico->cdsFunRiscos->FindField(nc::cdsFunRiscos::Campo::RISASO))
        f->SetReadOnly(true);
    connect(dbgRiscos, &qv::ui::TDBGrid::OnDblClick, this, [this] { Protegido([this] { btnEditarRiscoClick(); }); });
}

// --- "Imprimir" --------------------------------------------------------------------

void TfrmGerenciamentoAtendimento::AtendimentosClick()
{
    acoesagenda::Job job;
    if (!job.Carrega(QStringLiteral("Atendimento.fr3")))
        return;
    job.Variavel(QStringLiteral("TipoRelatorio"),
        rbTodos->isChecked() ? QStringLiteral("Todos os Atendimentos") : QStringLiteral("Não Atendidos"));
    // The date printed is the day chosen on the calendar, which need not be today.
    job.Variavel(QStringLiteral("Data"), Data().toString(QStringLiteral("dd/MM/yyyy")));
    job.Variavel(QStringLiteral("Usuario"), Sessao.UsuNome);
    job.Visualiza();
}

// Prints the certificate of hours from the earliest and latest times that cdsHoraAtesta returns
// for the scheduling. With no times the certificate is still shown, with both hours blank.
void TfrmGerenciamentoAtendimento::AtestadoHorasClick()
{
    acoesagenda::Job job;
    if (!job.Carrega(QStringLiteral("atestadohoras.fr3")))
        return;
    const auto horas = catalogo::ArqConsulta::cdsHoraAtesta::De(dmArqConsulta);
    // Without a scheduling the query is still reopened, with code 0, so that the times of a
    // scheduling printed earlier are not used again.
    Reabre(horas.operator->(),
        {{catalogo::ArqConsulta::cdsHoraAtesta::Param::ATECODIGO,
            acoesagenda::temAgendamento() ? acoesagenda::agendamento().ATECODIGO()->AsInteger() : 0}});
    // Both start out invalid and stay so when the query brings no row; isValid() below then turns
    // them into empty texts instead of shifting a time that does not exist.
    QDateTime inicio, fim;
    if (!horas->IsEmpty()) {
        inicio = horas.MIN()->AsDateTime();
        fim = horas.MAX()->AsDateTime();
    }
    // Fifteen minutes either side of the employee's stay.
    job.Variavel(
        QStringLiteral("HORAINICIAL"), inicio.isValid() ? acoesagenda::horaAtestado(inicio.addSecs(-900)) : QString());
    // A stay from 08:30 to 09:40 is printed as 08H15 to 09H55. The date is not printed, so a start
    // at 00:10 appears as 23H55.
    job.Variavel(QStringLiteral("HORAFINAL"), fim.isValid() ? acoesagenda::horaAtestado(fim.addSecs(900)) : QString());
    job.Visualiza();
}

void TfrmGerenciamentoAtendimento::DeclaracaoDeficienciaClick()
{
    // There is no early return when the list is empty: employee 0 is looked up, and an empty
    // result ends in the same message as an employee without a disability.
    const int funcionario = acoesagenda::temAgendamento() ? acoesagenda::agendamento().FUNCODIGO()->AsInteger() : 0;
    acoesagenda::reabreFuncionario(funcionario, qv::sys::Clock::today());
    const nc::cdsFuncionario f(dmArqClinico->cdsFuncionario);
    // IsEmpty() comes first so that the description is read from an existing row. A description
    // made of spaces counts as none, because it is trimmed.
    if (f->IsEmpty() || f.DEFDESCRICAO()->AsString().trimmed().isEmpty()) {
        MensagemErro(QStringLiteral("Não existe Deficiência para este Funcionário!"), QStringLiteral("Atenção"));
        return;
    }
    acoesagenda::Job job;
    if (!job.Carrega(QStringLiteral("FunDeficiencia.fr3")))
        return;
    job.Variavel(QStringLiteral("Usuario"), Sessao.UsuNome);
    job.Visualiza();
}

// Returns nothing to its callers: whether the user accepts, declines or is not asked, the ASO
// action goes on. Callers read the employee again afterwards, so that a clinical exam written here
// is found.
void TfrmGerenciamentoAtendimento::perguntaASORapido()
{
    auto a = acoesagenda::agendamento();
    // Null and 0 both mean that the scheduling has no provider; with any other code the question
    // is skipped.
    if (!a.PROCODIGO()->IsNull() && a.PROCODIGO()->AsInteger() != 0)
        return;
    if (!MsgConfirma(QStringLiteral("Deseja gerar/atualizar o Exame Clínico antes de emitir o ASO?")))
        return;
    QString retorno;
    TfrmGeraASORapido::EmitirASOAtendimento(a.FUNCODIGO()->AsInteger(), a.ATETIPOEXAME()->AsInteger(),
        a.ATEDATA()->AsDateTime().date(), a.ATECODIGO()->AsInteger(), a.ATEREFERENCIA()->AsInteger() == 1, retorno);
}

// Looks for a clinical exam that belongs to the day or to the scheduling and prints the ASO from
// it. When there is none, the form is filled from the scheduling itself, and "ASO + Ficha Clínica"
// may then also place the employee in the release queue.
void TfrmGerenciamentoAtendimento::ASOClick(QObject* sender)
{
    if (!acoesagenda::temAgendamento())
        return;
    const bool ficha = sender == mmASOFichaClinica;
    auto a = acoesagenda::agendamento();
    // The two codes are copied before the quick ASO runs, so the later queries do not depend on
    // the field wrapper.
    const int funcionario = a.FUNCODIGO()->AsInteger();
    const int atendimento = a.ATECODIGO()->AsInteger();
    acoesagenda::reabreFuncionario(funcionario, Data());
    perguntaASORapido();
    // The quick ASO may have read the employee again: the day's scheduling is still current.
    acoesagenda::reabreFuncionario(funcionario, Data());
    const nc::cdsExaClinico clinico(dmArqClinico->cdsExaClinico);
    bool achou = false;
    clinico->First();
    // Compares dates without the time and stops on the match without moving on, so the exam found
    // stays the current row. With exams of the 10th and the 12th and the calendar on the 12th,
    // Next() runs once and the loop ends on the second.
    while (!clinico->Eof() && !achou) {
        if (clinico.FEADATA()->AsDateTime().date() == Data())
            achou = true;
        else
            clinico->Next();
    }
    // Second chance: an exam dated on another day but linked to this scheduling by ATECODIGO.
    // Locate also leaves the cursor on the row it finds.
    if (!achou)
        achou = clinico->Locate(nc::cdsExaClinico::Campo::ATECODIGO, atendimento);
    if (achou) {
        acoesagenda::Job job;
        ImprimirASO(true, ficha, true, false, true, true, QStringLiteral("V"));
        return;
    }
    // No clinical exam yet: the form from the scheduling, with its examiner.
    const auto examinador = catalogo::ArqConsulta::cdsAteProCons::De(dmArqConsulta);
    using Examinador = catalogo::ArqConsulta::cdsAteProCons;
    Reabre(examinador, {{Examinador::Param::FUNCODIGO, funcionario}, {Examinador::Param::ATECODIGO, atendimento}});
    // Both stay empty when the query finds no examiner, and the form is then printed without a
    // name and registration.
    QString nome, registro;
    if (!examinador->IsEmpty()) {
        nome = examinador.PRONOME()->AsString();
        registro = examinador.PROREGISTRO()->AsString();
    }
    ImprimirASOAgendamento(
        -1, true, ficha, nome, registro, a.ATETIPOEXAMEDESC()->AsString(), a.ATETIPOEXAME()->AsInteger(), false, {});
    // The release queue concerns just the form with the clinical record, and just sessions that do
    // not carry out the attendance themselves. In the other cases the work ends with the print.
    if (!ficha || Sessao.RealizaAtendimento)
        return;
    QString motivo;
    if (!filaLiberacao(motivo)) {
        MensagemErro(QStringLiteral("Não foi possível colocar o funcionário na fila de liberação.\n") + motivo,
            QStringLiteral("Atenção"));
        return;
    }
    qv::showMessage({qv::MessageIcon::Information, QStringLiteral("INFORMAÇÃO PARA O FUNCIONÁRIO"),
        QStringLiteral("Procure o Setor de Liberação"), qv::Ok, qv::Ok});
    // Reached once the employee is in the queue and the user has closed the message: a filter left
    // on the shared cdsOrdemFila is switched off and its text cleared, so it hides no rows from
    // the next reader.
    dmArqClinico->cdsOrdemFila->SetFiltered(false);
    dmArqClinico->cdsOrdemFila->SetFilter(QString());
}

// Opens today's release queue, has the server validate the attendance, and inserts a row for the
// employee when the queue read is empty. The reason in motivo is set just before the return of
// false.
bool TfrmGerenciamentoAtendimento::filaLiberacao(QString& motivo)
{
    auto a = acoesagenda::agendamento();
    // Stays 0 when the user's núcleo dataset is not found, is closed or empty, or has no PROCODIGO
    // field; the queue is then opened with 0 for the provider.
    int proNucleo = 0;
    if (const nmn::cdsUsuNucleo un(dmArqMain->AchaDataSet(nmn::cdsUsuNucleo::Nome));
        un && un->Active() && !un->IsEmpty())
        if (qv::data::TField* f = un->FindField(nmn::cdsUsuNucleo::Campo::PROCODIGO))
            proNucleo = f->AsInteger();
    const nc::cdsFilaAtendimento fila(dmArqClinico->cdsFilaAtendimento);
    Reabre(fila.operator->(),
        {{nc::cdsFilaAtendimento::Param::NUCCODIGO, Sessao.NucCodigo},
            {nc::cdsFilaAtendimento::Param::PATCODIGO, Sessao.PatCodigo},
            {nc::cdsFilaAtendimento::Param::PROCODIGO, proNucleo}, {nc::cdsFilaAtendimento::Param::EXACODIGO, -2},
            {nc::cdsFilaAtendimento::Param::FILDATAHORA, qv::sys::Clock::today()}});
    {
        // This call comes before the test for an existing row, so the server validates the
        // attendance also when no row is inserted. The braces end the proxy's life right after the
        // call.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        proxy.AtendimentoValidacao(a.ATECODIGO()->AsInteger(), a.FUNCODIGO()->AsInteger(), Sessao.NucCodigo);
    }
    if (!fila->IsEmpty())
        return true;
    // The server's refusal is kept to be told (the queue's own box shows it too).
    QString recusa;
    // The present handler is kept and called from the new one, so the queue's own error box still
    // appears. The first message is the one remembered if several rows are refused.
    auto caixa = fila->OnReconcileError;
    fila->OnReconcileError = [&](TClientDataSet* ds, qv::data::EReconcileError& erro, qv::data::UpdateKind tipo,
                                 qv::data::ReconcileAction& acao) {
        if (recusa.isEmpty())
            recusa = erro.Message();
        if (caixa)
            caixa(ds, erro, tipo, acao);
    };
    // The temporary handler holds references to local variables, so it must not outlive this
    // method. The guard puts the old one back on each return and also when an exception passes.
    const auto restaura = qScopeGuard([&] { fila->OnReconcileError = caixa; });
    fila->Insert();
    fila.ATECODIGO()->SetAsInteger(a.ATECODIGO()->AsInteger());
    fila.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    fila.PATCODIGO()->SetAsInteger(Sessao.PatCodigo);
    fila.PROCODIGO()->SetAsInteger(Sessao.NucCodigo);
    fila.EXACODIGO()->SetAsInteger(-2);
    fila.FUNCODIGO()->SetAsInteger(a.FUNCODIGO()->AsInteger());
    fila.FUNNOME()->SetAsString(a.FUNNOME()->AsString());
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // The queue time is asked through the server proxy and not taken from the local clock, so
        // rows written by different workstations share one time source.
        fila.FILDATAHORA()->SetValue(proxy.AcertaDataHora());
    }
    fila.FILATENDIDO()->SetAsInteger(0);
    fila.ASSINA()->SetAsString(GeraAssinatura(QString()));
    fila->Post();
    // Zero errors are tolerated. After a refusal the pending row is cancelled, otherwise it would
    // stay in the shared dataset and go out again with the next apply. The server's text is
    // preferred, with a general sentence when it gave none.
    if (fila->ApplyUpdates(0) != 0) {
        fila->CancelUpdates();
        motivo = recusa.isEmpty() ? QStringLiteral("O servidor recusou a fila de liberação.") : recusa;
        return false;
    }
    return true;
}

// Works from the scheduling's own date, where ASOClick uses the calendar's. It has no form to fall
// back on: without a clinical exam the user is told and nothing is printed. The flag decides
// whether the dates of the complementary exams appear.
void TfrmGerenciamentoAtendimento::ASOGraficaClick(bool datas)
{
    if (!acoesagenda::temAgendamento())
        return;
    auto a = acoesagenda::agendamento();
    acoesagenda::reabreFuncionario(a.FUNCODIGO()->AsInteger(), a.ATEDATA()->AsDateTime().date());
    perguntaASORapido();
    acoesagenda::reabreFuncionario(a.FUNCODIGO()->AsInteger(), a.ATEDATA()->AsDateTime().date());
    const nc::cdsExaClinico clinico(dmArqClinico->cdsExaClinico);
    if (clinico->IsEmpty()) {
        MsgInformacao(QStringLiteral("Funcionário sem Exame Clínico para imprimir o ASO."));
        return;
    }
    acoesagenda::Job job;
    // Exam type and date come from the clinical exam that is current after the reopening, not from
    // the scheduling.
    ImprimirASOGrafica(
        clinico.FEATIPOEXAME()->AsInteger(), datas, clinico.FEADATAREALIZADO()->AsDateTime(), QStringLiteral("V"));
}

void TfrmGerenciamentoAtendimento::ExameGuiaClick()
{
    if (!acoesagenda::temAgendamento())
        return;
    auto a = acoesagenda::agendamento();
    // A scheduling with a provider must first pass the Localizador step, and a false result ends
    // the action without a further message here. A null provider skips the step.
    if (!a.PROCODIGO()->IsNull()
        && !TfrmAtendimentoValidacao::Localizador(a.PROCODIGO()->AsInteger(), a.ATECODIGO()->AsInteger()))
        return;
    acoesagenda::reabreFuncionario(a.FUNCODIGO()->AsInteger(), qv::sys::Clock::today());
    const nc::cdsFuncionario f(dmArqClinico->cdsFuncionario);
    // The general restriction stops the action, whereas the one on complementary exams below warns
    // and lets the user go on to the dialog.
    if (f.EMPBLOQGERAL()->AsInteger() == 1) {
        MensagemErro(QStringLiteral("Empresa com Restrições no Cadastro!"), QStringLiteral("Atenção"));
        return;
    }
    if (f.EMPBLOQCOMP()->AsInteger() == 1)
        MensagemErro(QStringLiteral("Empresa com Restrições nos Exames Complementares!"), QStringLiteral("Atenção"));
    // Set before the dialog exists, so the filter on cdsExameNecessario is cleared on each way out
    // from here, including when the dialog is not available. The dialog is declared later and is
    // therefore destroyed before the filter is cleared.
    const auto limpa = qScopeGuard([] {
        TClientDataSet* n = dmArqClinico->cdsExameNecessario;
        n->SetFiltered(false);
        n->SetFilter(QString());
    });
    const QString classe = QStringLiteral("TfrmDlgRelGuia");
    // The dialog is created by its class name from the registry, which avoids a direct dependency
    // on its header. A null result means it cannot be offered, and the user is told so. The
    // unique_ptr owns it until the return.
    std::unique_ptr<QDialog> guia = qv::core::CriaTela(classe);
    if (!guia) {
        MsgInformacao(qv::core::RecursoIndisponivel(classe));
        return;
    }
    // A TForm is shown through its own ShowModal(); any other dialog uses the plain Qt exec().
    if (auto* form = qobject_cast<qv::ui::TForm*>(guia.get()))
        form->ShowModal();
    else
        guia->exec();
}

// --- "Anexos" ----------------------------------------------------------------------

void TfrmGerenciamentoAtendimento::btnAnexarArquivoClick()
{
    if (!acoesagenda::temAgendamento())
        return;
    auto a = acoesagenda::agendamento();
    // Statuses 2, 4, 5 and 9 are refused, each with its own message, before a file is asked for;
    // the remaining ones may receive attachments.
    switch (a.ATESTATUS()->AsInteger()) {
    case 2:
        MsgInformacao(QStringLiteral("Este Agendamento ainda não foi Liberado para Atendimento. Aguarde a liberação."));
        return;
    case 4:
        MsgInformacao(QStringLiteral("Este Agendamento já possuí atendimento. Verifique."));
        return;
    case 5:
        MsgInformacao(QStringLiteral("Este Agendamento ainda já foi Concluído. Verifique."));
        return;
    case 9:
        MsgInformacao(QStringLiteral("Este Agendamento foi cancelado. Verifique"));
        return;
    default:
        break;
    }
    const QString caminho
        = EscolheArquivo()(this, QStringLiteral("Arquivos de Imagem JPEG (*.jpg *.jpeg);;Arquivos PDF (*.pdf)"));
    if (caminho.isEmpty())
        return;
    // Checked again after the picker, because its filter does not bind the answer: a replaced
    // EscolheArquivo may return any path.
    if (!acoesagenda::anexavel(caminho)) {
        MsgInformacao(QStringLiteral("Somente arquivos JPEG e PDF podem ser anexados."));
        return;
    }
    CursorTela(Qt::WaitCursor);
    // The guard restores the arrow on each return below, also when the upload fails or throws.
    const auto cursor = qScopeGuard([] { CursorTela(Qt::ArrowCursor); });
    TArquivo arquivo;
    arquivo.SetCliCodigo(Sessao.CliCodigo);
    arquivo.SetNucCodigo(Sessao.NucCodigo);
    // The table name together with the scheduling's code as first key ties the stored file to this
    // scheduling.
    arquivo.SetTabela(QStringLiteral("ADMATENDIMENTO"));
    arquivo.SetChave1(a.ATECODIGO()->AsInteger());
    const QString nome = QFileInfo(caminho).fileName();
    arquivo.SetArqDescricao(nome);
    arquivo.SetArqNome(nome);
    arquivo.SetArqDir(caminho);
    arquivo.SetArqWeb(QStringLiteral("S"));
    // A failed upload ends here, so the server is not asked to relate a file that was not sent.
    // The relation below uses the GUID of this same object.
    if (!arquivo.Enviar(true, true, QString()))
        return;
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        QString retorno;
        proxy.GerarRelacionamentoAnexosAtendimento(
            Sessao.CliCodigo, Sessao.NucCodigo, a.ATECODIGO()->AsInteger(), nome, arquivo.Guid(), retorno);
    }
    TClientDataSet* lista = dmArqMain->cdsNucArquivos;
    // Only an open list is refreshed, so that the new attachment shows; a closed one is left
    // closed.
    if (lista->Active())
        lista->Refresh();
}

void TfrmGerenciamentoAtendimento::btnVisualizarArquivoClick()
{
    TClientDataSet* lista = dmArqMain->cdsNucArquivos;
    if (!lista->Active() || lista->IsEmpty() || !acoesagenda::temAgendamento())
        return;
    // The user's place in the list is restored on every exit, whatever moved the cursor meanwhile.
    // The guard checks the list again, since a bookmark is of no use in a closed or empty one.
    const auto marca = lista->GetBookmark();
    const auto volta = qScopeGuard([&] {
        if (lista->Active() && !lista->IsEmpty())
            lista->GotoBookmark(marca);
    });
    const nmn::cdsNucArquivos arquivos(lista);
    const QString guid = arquivos.ARQGUID()->AsString();
    const QString arqNome = arquivos.ARQNOME()->AsString();
    // The description names the file written: only its last part, without the
    // characters no file name may hold, and with the stored file's type.
    QString nome = LimpaNomeArquivo(
        QFileInfo(arquivos.ARQDESCRICAO()->AsString().replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName())
                       .trimmed();
    // A description that leaves no usable name, or just a folder reference such as "..", is
    // replaced by the name of the stored file.
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String(".."))
        nome = LimpaNomeArquivo(QFileInfo(arqNome).fileName());
    const QString tipo = QFileInfo(arqNome).suffix();
    // With a stored "x1.pdf", the description "laudo" becomes "laudo.pdf" and "laudo.txt" becomes
    // "laudo.txt.pdf", while "Laudo.PDF" stays as it is because case is ignored.
    if (!tipo.isEmpty() && QFileInfo(nome).suffix().compare(tipo, Qt::CaseInsensitive) != 0)
        nome += QLatin1Char('.') + tipo;
    // Each view downloads into a folder of its own under the temporary folder:
    // an archived attachment unpacks there under its stored name, which then
    // takes the cleaned description's name.
    QString chave = guid;
    // The braces are dropped for the folder name alone; the download still receives the GUID as
    // stored.
    chave.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    const QString pasta = QDir(QDir::tempPath()).filePath(QStringLiteral("quilvane-anexos/") + LimpaNomeArquivo(chave));
    try {
        // Files of an earlier view of the same attachment are removed first, otherwise they could
        // be opened in place of the new one or upset the count of files below.
        QDir(pasta).removeRecursively();
        if (!BaixarArquivoAWS(
                guid, pasta, nome, BucketAnexos(acoesagenda::agendamento().NUCCODIGO()->AsInteger()), false, true))
            throw std::runtime_error("Ocorreu um erro ao visualizar o arquivo!");
        QString destino = QDir(pasta).filePath(nome);
        if (!QFileInfo::exists(destino)) {
            const QFileInfoList achados = QDir(pasta).entryInfoList(QDir::Files);
            // The expected name is missing, so the unpacked file is looked for. Exactly one file
            // is accepted: with none there is nothing to open, and with several the right one
            // cannot be told.
            if (achados.size() != 1)
                throw std::runtime_error("Ocorreu um erro ao visualizar o arquivo!");
            const QString proprio = achados.first().suffix();
            QString base = nome;
            // The stored type gives way to that of the unpacked file: for "laudo.zip" holding
            // "a1.pdf", the base becomes "laudo" and the target "laudo.pdf".
            if (!tipo.isEmpty() && base.endsWith(QLatin1Char('.') + tipo, Qt::CaseInsensitive))
                base.chop(tipo.size() + 1);
            destino = QDir(pasta).filePath(proprio.isEmpty() ? base : base + QLatin1Char('.') + proprio);
            if (!QFile::rename(achados.first().filePath(), destino))
                throw std::runtime_error("Ocorreu um erro ao visualizar o arquivo!");
        }
        // The type is tested on the final name, after any unpacking, because an archive can hold a
        // file of another type than its own name shows.
        if (!acoesagenda::anexavel(destino)) {
            MsgInformacao(QStringLiteral("O arquivo \"%1\" não foi aberto: somente arquivos JPEG e PDF são abertos.")
                              .arg(QFileInfo(destino).fileName()));
            return;
        }
        qv::sys::desktop().openDocument(destino);
    } catch (const std::exception& e) {
        // The failures thrown above, and other standard exceptions from the download, end in a
        // message; the text is decoded as UTF-8 to keep its accents.
        MsgInformacao(QString::fromUtf8(e.what()));
    }
}

// --- "Riscos" ----------------------------------------------------------------------

bool TfrmGerenciamentoAtendimento::riscoDoNucleo(const QString& mensagem)
{
    // Shows the given message itself when the scheduling's núcleo differs from the session's, so
    // callers simply return on false. It reads the current scheduling, hence their
    // temAgendamento() test beforehand.
    if (acoesagenda::agendamento().NUCCODIGO()->AsInteger() == Sessao.NucCodigo)
        return true;
    MensagemErro(mensagem, QStringLiteral("Atenção"));
    return false;
}

void TfrmGerenciamentoAtendimento::btnNovoRiscoClick()
{
    if (!acoesagenda::temAgendamento())
        return;
    auto a = acoesagenda::agendamento();
    // Risks belong to the GHE and not to the employee, so without a positive GHE code there is
    // nothing to attach a new one to.
    if (a.GHECODIGO()->AsInteger() <= 0) {
        MensagemErro(QStringLiteral("Funcionário não possui GHE para inclusão de risco!"), QStringLiteral("Atenção"));
        return;
    }
    if (!riscoDoNucleo(QStringLiteral("Não é possível incluir riscos em agendamentos de parceiros")))
        return;
    qv::contratos::risco::IncluirRisco r;
    r.pGHE = a.GHECODIGO()->AsInteger();
    // When the routine is not registered, the call is made for its message alone. Returning at
    // once keeps the failure message below from appearing as well.
    if (!qv::core::RotinaValoresRegistrada(r.Rotina())) {
        qv::contratos::Chama(r); // tells the user it is not available
        return;
    }
    // Success refreshes the scheduling list here, whereas editing and deleting refresh the risk
    // list. On failure the text returned in pRetorno completes the message.
    if (qv::contratos::Chama(r))
        dmArqClinico->cdsAtendimento->Refresh();
    else
        MensagemErro(QStringLiteral("Problemas para incluir o risco\n") + r.pRetorno, QStringLiteral("Atenção"));
}

void TfrmGerenciamentoAtendimento::btnEditarRiscoClick()
{
    const nc::cdsFunRiscos riscos(dmArqClinico->cdsFunRiscos);
    if (!acoesagenda::temAgendamento() || !qv::data::TemLinhas(riscos)) {
        MensagemErro(QStringLiteral("Não existem riscos a serem editados."), QStringLiteral("Atenção"));
        return;
    }
    if (!riscoDoNucleo(QStringLiteral("Não é possível editar riscos em agendamentos de parceiros")))
        return;
    qv::contratos::risco::EditarRisco r;
    // The risk is identified by four values: GHE, risk, agent and generating source. They are
    // copied from the current rows before the routine runs.
    r.pGHE = acoesagenda::agendamento().GHECODIGO()->AsInteger();
    r.pRisco = riscos.RISCODIGO()->AsInteger();
    r.pAgente = riscos.AGTCODIGO()->AsInteger();
    r.pFonteGeradora = riscos.RISFONTEGERADORA()->AsString();
    if (!qv::core::RotinaValoresRegistrada(r.Rotina())) {
        qv::contratos::Chama(r);
        return;
    }
    if (qv::contratos::Chama(r))
        riscos->Refresh();
    else
        MensagemErro(QStringLiteral("Problemas para editar o risco\n") + r.pRetorno, QStringLiteral("Atenção"));
}

void TfrmGerenciamentoAtendimento::btnExcluirRiscoClick()
{
    const nc::cdsFunRiscos riscos(dmArqClinico->cdsFunRiscos);
    if (!acoesagenda::temAgendamento() || !qv::data::TemLinhas(riscos)) {
        MensagemErro(QStringLiteral("Não existe risco para excluir!"), QStringLiteral("Atenção"));
        return;
    }
    if (!riscoDoNucleo(QStringLiteral("Não é possível editar riscos em agendamentos de parceiros")))
        return;
    // Asked after the checks on the row and the núcleo, so the user does not confirm a deletion
    // that would then be refused here.
    if (!MsgConfirma(QStringLiteral("Deseja excluir o risco?")))
        return;
    QString retorno;
    bool ok = false;
    {
        TsmAnaliseRiscoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // Deletes on the server by the same four values that editing uses; the local row is not
        // touched. It leaves the grid through the refresh that follows a success, and on failure
        // the list stays as it was.
        ok = proxy.ExcluirGHERisco(acoesagenda::agendamento().GHECODIGO()->AsInteger(), riscos.RISCODIGO()->AsInteger(),
            riscos.AGTCODIGO()->AsInteger(), riscos.RISFONTEGERADORA()->AsString(), retorno);
    }
    if (ok)
        riscos->Refresh();
    else
        MensagemErro(QStringLiteral("Problemas para Exlcuir o Risco\n") + retorno, QStringLiteral("Atenção"));
}

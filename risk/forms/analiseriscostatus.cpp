// The status workflow of the analysis editor: the moves with their question and
// comment, archiving, the comment tab and the e-mail notice to the analysis's
// professionals.
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/net/smtp.h"
#include "platform/ui/controls.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/vcl.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/datamodules/comum.h"
#include "risk/forms/analiseriscomanut.h"
#include "risk/forms/anastatuscomentario.h"

#include <QListWidget>
#include <QScopeGuard>

using qv::data::TClientDataSet;

namespace nar = catalogo::ArqAnaliseRisco;

namespace {

TClientDataSet* analiseAtual()
{
    return dmArqAnaliseRisco->cdsAnaliseRisco;
}

int codigoAnalise()
{
    return nar::cdsAnaliseRisco(analiseAtual()).ANACODIGO()->AsInteger();
}

} // namespace

// Shared path of the status moves: it asks for the comment, writes alvo as the new status and
// saves, then records the history row and, when aviso is set, mails the professionals. acao only
// goes to the comment request, while texto names the move in the history and the notice.
// Releasing, for example, passes 2, 1 and a notice; archiving passes 5, 5 and none.
void TfrmAnaliseRiscoManut::moveStatus(int alvo, int acao, const QString& texto, bool aviso)
{
    const QString comentario = TfrmAnaStatusCometario::Pede(acao, this);
    // The comment is asked before the dataset is touched, so a blank answer leaves the record, its
    // state and its status as they were.
    if (comentario.trimmed().isEmpty())
        return;
    TClientDataSet* a = analiseAtual();
    if (a->State() != qv::data::DataSetState::Edit && a->State() != qv::data::DataSetState::Insert)
        a->Edit();
    // Kept as a variant, so a status that was null goes back as null and not as 0 when the save is
    // refused.
    const QVariant anterior = nar::cdsAnaliseRisco(a).ANASTATUS()->Value();
    nar::cdsAnaliseRisco(a).ANASTATUS()->SetAsInteger(alvo);
    // The history row and the notice follow a save that went through; a refused
    // save leaves the status as it was and records nothing.
    if (!grava()) {
        // The refused save may have taken the dataset out of edit, and the old status can be
        // written back only in Edit or Insert.
        if (a->State() != qv::data::DataSetState::Edit && a->State() != qv::data::DataSetState::Insert)
            a->Edit();
        nar::cdsAnaliseRisco(a).ANASTATUS()->SetValue(anterior);
        return;
    }
    // The saved editor closes however the notice ends.
    const auto fecha = qScopeGuard([this] { SetModalResult(qv::ui::mrOk); });
    // When this returns false the notice is skipped, yet the guard above still closes the editor,
    // because the status itself is already saved.
    if (!dmArqAnaliseRisco->ARStatus(codigoAnalise(), texto, comentario))
        return;
    if (aviso)
        EnviaEmailAnalise(texto, comentario, false);
}

namespace {

// The question of a move (caption "ATENÇÃO", No preselected); true on Yes.
bool confirmaMovimento(const QString& pergunta)
{
    return qv::showMessage({qv::MessageIcon::Question, QStringLiteral("ATENÇÃO"), pergunta, qv::Yes | qv::No, qv::No})
        == qv::Yes;
}

} // namespace

void TfrmAnaliseRiscoManut::btnOpeLiberarAnaliseClick()
{
    if (confirmaMovimento(QStringLiteral(
            "Ao mudar o Status da Análise de Risco para LIBERADO, todos os usuários do Sistema terão acesso a Análise "
            "de Risco para editá-la.\rConfirma a LIBERAÇÃO da Análise de Risco?")))
        moveStatus(2, 1, QStringLiteral("Liberado"), true);
}

void TfrmAnaliseRiscoManut::btnOpeConfTecnicoClick()
{
    if (confirmaMovimento(QStringLiteral(
            "Ao mudar o Status da Análise de Risco para CONFERÊNCIA, somente os Técnicos responsáveis terão acesso a "
            "Análise de Risco para editá-la.\rConfirma a CONFERÊNCIA da Análise de Risco?")))
        moveStatus(3, 2, QStringLiteral("Conferência"), true);
}

void TfrmAnaliseRiscoManut::btnOpeConcluiAnaliseClick()
{
    if (confirmaMovimento(
            QStringLiteral("Ao mudar o Status da Análise de Risco para CONCLUÍDO, nenhum usuário terá mais "
                           "acesso para editá-la.\rConfirma a CONCLUSÃO da Análise de Risco?")))
        moveStatus(4, 3, QStringLiteral("Concluído"), true);
}

// Archiving is barred while ANAATIVA is above 0, and it is the one move that sends no notice.
void TfrmAnaliseRiscoManut::btnArquivarAnaliseClick()
{
    if (nar::cdsAnaliseRisco(analiseAtual()).ANAATIVA()->AsInteger() > 0) {
        MsgInformacao(QStringLiteral("ATENÇÃO!!! Análise de Risco Ativa. Não será possível arquiva-lá !"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Deseja realmente Arquivar a Análise Risco ?")))
        return;
    moveStatus(5, 5, QStringLiteral("Arquivada"), false);
}

// --- comments --------------------------------------------------------------------------

void TfrmAnaliseRiscoManut::mostraComentarios()
{
    TClientDataSet* h = dmArqAnaliseRisco->cdsARStatus;
    // The set is reopened on each call, so a row just written by ARStatus shows up at once.
    qv::risk::ReabreConjunto(h, {{"ANACODIGO", codigoAnalise()}});
    lstComentarios->clear();
    for (h->First(); !h->Eof(); h->Next()) {
        // In Qt's format MM is the month and mm the minutes; the letter case matters.
        const QString quando = h->FieldByName(QStringLiteral("STADATAHORA"))
                                   ->AsDateTime()
                                   .toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        auto* item = new QListWidgetItem(QStringLiteral("Usuário: ")
            + h->FieldByName(QStringLiteral("USUNOME"))->AsString() + QStringLiteral("    Data/Hora: ") + quando
            + QStringLiteral("    (") + h->FieldByName(QStringLiteral("STAACAO"))->AsString()
            + QStringLiteral(")\nComentários\n") + h->FieldByName(QStringLiteral("STACOMENTARIO"))->AsString());
        lstComentarios->addItem(item);
    }
    // The loop leaves the cursor past the last row, so it is taken back to the first when there is
    // one.
    if (!h->IsEmpty())
        h->First();
}

void TfrmAnaliseRiscoManut::tsComentarioShow()
{
    mostraComentarios();
}

// Records a free comment under the action "Comentário" without moving the status or saving the
// analysis.
void TfrmAnaliseRiscoManut::btnIncComentarioClick()
{
    if (!btnIncComentario->isEnabled() || mmIncComentario->isReadOnly())
        return;
    const QString texto = mmIncComentario->toPlainText();
    // Trimming serves the test alone; the history and the mail get the text as typed.
    if (texto.trimmed().isEmpty())
        return;
    if (!dmArqAnaliseRisco->ARStatus(codigoAnalise(), QStringLiteral("Comentário"), texto))
        return;
    // The list and the memo are brought up to date before the mail goes out. When ARStatus returns
    // false this point is not reached, so the typed text stays in the memo.
    mostraComentarios();
    mmIncComentario->clear();
    mmIncComentario->setFocus();
    EnviaEmailAnalise(QStringLiteral("Comentário"), texto, true);
}

// --- the notice ------------------------------------------------------------------------

void TfrmAnaliseRiscoManut::EnviaEmailAnalise(const QString& acao, const QString& texto, bool comentario)
{
    TClientDataSet* pro = dmArqAnaliseRisco->cdsAnaProfissional;
    qv::risk::ReabreConjunto(pro, {{"ANACODIGO", codigoAnalise()}});
    QStringList enderecos;
    for (pro->First(); !pro->Eof(); pro->Next()) {
        // Professionals without an address are left out here rather than sent on as empty strings.
        if (!pro->FieldByName(QStringLiteral("USUEMAIL"))->IsNull())
            enderecos << pro->FieldByName(QStringLiteral("USUEMAIL"))->AsString();
    }
    const qv::risco::AvisoAnalise aviso = qv::risco::MontaAvisoAnalise(codigoAnalise(),
        nar::cdsEmpresa(dmArqAnaliseRisco->cdsEmpresa).EMPRAZAOSOCIAL()->AsString(), Sessao.UsuNome, acao, texto,
        comentario, enderecos);
    // With no recipient in the prepared notice, nothing is sent and the mail settings are not
    // read.
    if (aviso.destinatarios.isEmpty())
        return;
    qv::net::MailMessage m;
    m.to = aviso.destinatarios;
    m.subject = aviso.assunto;
    m.body = aviso.corpo;
    // A named local, so it lives until the function ends and covers the whole send.
    qv::ui::TBusyCursor espera;
    qv::net::SmtpClient(qv::net::smtpSettingsFromEnvironment()).send(m);
}

/*
 * Reads a spreadsheet or grid as rows of named columns and drives the row loop that sends their
 * records to the server. The sheet is loaded first, then its header is mapped; the cell readers
 * depend on both steps. Executa runs one row at a time, rows post records into batches, and Envia
 * sends the batches and brings each refusal back to its sheet row and its place in the log. Aplica
 * is the unbatched route, raising a refusal at once. The rest parses amounts and dates and swaps
 * process-wide settings for the length of an import.
 */
#include "registry/importacao/comum.h"

#include "core/forms/acesso.h"
#include "core/util/assinatura.h"
#include "platform/sys/error.h"
#include "platform/ui/lightbox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QUrl>

#include <QAbstractItemModel>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <QScopeGuard>
#include <algorithm>
#include <exception>

namespace qv::registry::importacao {

using qv::data::TClientDataSet;

// The number is the loop's own row index, with the header as row 0, so it names the first row that
// was not processed.
QString LinhaCancelamento(int linha)
{
    return QStringLiteral("Importação cancelada pelo usuário antes da linha %1.").arg(linha);
}

QString TextoCancelamento()
{
    return QStringLiteral("Importação cancelada pelo usuário. As linhas anteriores ao cancelamento foram gravadas.");
}

// ---- the sheet ---------------------------------------------------------------

void PlanilhaImportacao::Carrega(const QString& caminho)
{
    const qv::io::Workbook livro = qv::io::Workbook::open(caminho);
    folha_ = livro.activeSheet();
    if (folha_.rowCount() > kMaximoLinhas || folha_.columnCount() > kMaximoColunas)
        throw qv::io::SpreadsheetError(QStringLiteral("A planilha passa do limite de %1 linhas e %2 colunas.")
                                           .arg(kMaximoLinhas)
                                           .arg(kMaximoColunas));
    // The old column map belongs to the previous sheet, so it is dropped here. Until
    // MapeiaCabecalho runs again, Coluna gives -1 and the readers give empty results.
    grade_ = false;
    textos_.clear();
    linhas_ = folha_.rowCount();
    colunas_.clear();
}

// Copies the display text of each cell, so the model is not needed after this call. The header is
// expected in the grid's row 0, not in the model's own header data.
void PlanilhaImportacao::CarregaGrade(const QAbstractItemModel& grade)
{
    grade_ = true;
    folha_ = qv::io::Sheet();
    textos_.clear();
    const int linhas = grade.rowCount();
    const int colunas = grade.columnCount();
    textos_.reserve(linhas);
    for (int i = 0; i < linhas; ++i) {
        QStringList l;
        l.reserve(colunas);
        for (int j = 0; j < colunas; ++j)
            l << grade.data(grade.index(i, j), Qt::DisplayRole).toString();
        textos_ << l;
    }
    linhas_ = linhas;
    colunas_.clear();
}

void PlanilhaImportacao::MapeiaCabecalho(const QStringList& nomes, ModoCabecalho modo)
{
    colunas_.clear();
    // Keys are upper-cased but the value keeps the caller's spelling, because Coluna later looks
    // names up exactly as the import writes them. With the name "Nome" and a header cell " NOME "
    // in column 3, trimming gives "NOME", which finds "Nome" and stores 3 under it. In Maiusculas
    // mode the spaces stay and that cell does not match.
    QHash<QString, QString> porChave;
    for (const QString& n : nomes)
        porChave.insert(n.toUpper(), n);
    const int colunas = grade_ ? (textos_.isEmpty() ? 0 : int(textos_.first().size())) : folha_.columnCount();
    for (int j = 0; j < colunas; ++j) {
        // A header cell holding an error value counts as empty text, so the error's own text
        // cannot be taken for a column name.
        QString t = grade_                                   ? textos_.first().at(j)
            : celula(0, j).type == qv::io::Cell::Type::Error ? QString()
                                                             : folha_.text(0, j);
        if (modo == ModoCabecalho::AparadoMaiusculas)
            t = t.trimmed();
        const auto it = porChave.constFind(t.toUpper());
        if (it != porChave.constEnd())
            colunas_.insert(*it, j); // a later column of the same name wins
    }
}

qv::io::Cell PlanilhaImportacao::celula(int linha, int coluna) const
{
    // A name without a column arrives here as -1 and must give an empty cell before the sheet is
    // asked for it.
    if (linha < 0 || coluna < 0 || linha >= kMaximoLinhas || coluna >= kMaximoColunas)
        return {};
    return folha_.cell(linha, coluna);
}

QString PlanilhaImportacao::texto(int linha, int coluna) const
{
    if (coluna < 0 || linha < 0)
        return {};
    if (grade_) {
        if (linha >= textos_.size() || coluna >= textos_.at(linha).size())
            return {};
        return textos_.at(linha).at(coluna).trimmed();
    }
    const qv::io::Cell c = celula(linha, coluna);
    switch (c.type) {
    case qv::io::Cell::Type::Empty:
    case qv::io::Cell::Type::Error:
        return {};
    // A date at midnight is written without its time, so day 44197 reads "01/01/2021" and 44197.5
    // reads "01/01/2021 12:00:00". Both forms are among those DataDeTexto accepts, so the text can
    // be turned back into a date.
    case qv::io::Cell::Type::Date: {
        const QDateTime dt = c.dateTime();
        if (!dt.isValid())
            return c.text();
        if (dt.time().msecsSinceStartOfDay() == 0)
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default:
        return c.text().trimmed();
    }
}

QString PlanilhaImportacao::LerCelula(const QString& nome, int linha) const
{
    return texto(linha, Coluna(nome));
}

QDateTime DataDeTexto(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    bool inteiro = false;
    // Whole numbers are tried before the formats; the slashes in the formats keep the two from
    // overlapping. "44197" gives 01/01/2021, while "0", negative numbers and days after 31/12/9999
    // give an invalid date.
    const qlonglong dia = t.toLongLong(&inteiro);
    if (inteiro) {
        if (dia <= 0 || dia > 2958465) // 31/12/9999
            return {};
        return qv::io::Cell::serialToDateTime(double(dia));
    }
    // The two-digit forms need their leading zeros, so "5/3/2021" is caught by the last one. That
    // form takes no time, and a two-digit year matches none of them.
    for (const char* formato : {"dd/MM/yyyy", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "d/M/yyyy"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(formato));
        if (dt.isValid())
            return dt;
    }
    return {};
}

QDateTime PlanilhaImportacao::LerData(const QString& nome, int linha) const
{
    const int coluna = Coluna(nome);
    if (coluna < 0)
        return {};
    // A sheet cell that is already a date or a number is converted from its value, which keeps the
    // time held in the fraction. Text cells and grid cells go through DataDeTexto instead; empty,
    // error and other cell types give an invalid date.
    if (!grade_) {
        const qv::io::Cell c = celula(linha, coluna);
        if (c.type == qv::io::Cell::Type::Date || c.type == qv::io::Cell::Type::Number) {
            // A value below 1 has no day part after day 0: 0.5 is a bare time of noon, not a date.
            if (c.number < 1 || c.number > 2958466)
                return {};
            return c.dateTime();
        }
        if (c.type != qv::io::Cell::Type::Text)
            return {};
    }
    return DataDeTexto(texto(linha, coluna));
}

// ---- the log -------------------------------------------------------------------

QString LogImportacao::Texto() const
{
    // The break goes between lines, so the text does not end in one, unlike the saved file, where
    // each line is ended.
    return linhas_.join(QStringLiteral("\r\n"));
}

void LogImportacao::Salva(const QString& caminho) const
{
    // The lines go to a temporary file that replaces the target at commit, so a failure midway
    // leaves an earlier log as it was. Write errors are remembered by QSaveFile and make commit
    // fail, which is why the writes are not checked one by one.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw qv::sys::Error(
            QStringLiteral("Não foi possível gravar o arquivo de log \"%1\": %2").arg(caminho, f.errorString()));
    for (const QString& l : linhas_) {
        f.write(l.toUtf8());
#ifdef Q_OS_WIN
        f.write("\r\n");
#else
        f.write("\n");
#endif
    }
    if (!f.commit())
        throw qv::sys::Error(
            QStringLiteral("Não foi possível gravar o arquivo de log \"%1\": %2").arg(caminho, f.errorString()));
}

// ---- applying ------------------------------------------------------------------

void Aplica(TClientDataSet* ds)
{
    // A nested dataset's changes travel with its outermost owner, so the handler, the apply and
    // the cancel all work on that one. Pending changes of the owner and of its other details are
    // therefore sent, or discarded, together with those of ds.
    TClientDataSet* topo = ds;
    while (topo->DataSetField())
        topo = topo->DataSetField()->DataSet();
    auto anterior = topo->OnReconcileError;
    QString recusa;
    topo->OnReconcileError = [&recusa](TClientDataSet*, qv::data::EReconcileError& e, qv::data::UpdateKind,
                                 qv::data::ReconcileAction& action) {
        // Keeps the first refusal that has a text, since later ones may just follow from it.
        if (recusa.isEmpty())
            recusa = e.message();
        action = qv::data::ReconcileAction::Cancel;
    };
    // A failed call takes back what it left pending; the handler is the caller's again either way.
    auto cancela = qScopeGuard([topo] {
        if (topo->Active() && topo->ChangeCount() > 0)
            topo->CancelUpdates();
    });
    // The inner scope puts the caller's handler back as soon as the apply ends, by return or by
    // exception. That happens before the cancel guard runs, and the local text captured by the
    // temporary handler is still alive.
    const int recusadas = [&] {
        const auto restaura = qScopeGuard([&] { topo->OnReconcileError = anterior; });
        return topo->ApplyUpdates(0);
    }();
    cancela.dismiss();
    if (recusadas > 0) {
        if (topo->ChangeCount() > 0)
            topo->CancelUpdates();
        throw qv::sys::Error(recusa.isEmpty() ? QStringLiteral("O servidor recusou a gravação.") : recusa,
            qv::sys::ErrorCategory::Server);
    }
}

// ---- batches ---------------------------------------------------------------------

void LoteImportacao::Inclui(int linha, std::function<void()> gravado)
{
    // The bookmark is what ties a server answer to its sheet row, so this must be called while the
    // dataset is still on the posted record. A row may add several records; each is an item of its
    // own, and Cheio counts items, not rows.
    itens_.push_back({linha, ds_->GetBookmark(), std::move(gravado)});
}

bool LoteImportacao::Contem(int linha) const
{
    for (const Item& it : itens_)
        if (it.linha == linha)
            return true;
    return false;
}

void LoteImportacao::Retira(int linha)
{
    // The search goes on after a match because one row may hold several records. An item whose
    // bookmark is no longer valid is still erased, so its gravado does not run.
    for (auto it = itens_.begin(); it != itens_.end();) {
        if (it->linha != linha) {
            ++it;
            continue;
        }
        if (ds_->Active() && ds_->BookmarkValid(it->marca)) {
            // An edit left open by the failed row is dropped before moving, so that the move and
            // the revert act on the posted record.
            if (ds_->State() != qv::data::DataSetState::Browse)
                ds_->Cancel();
            ds_->GotoBookmark(it->marca);
            ds_->RevertRecord();
        }
        it = itens_.erase(it);
    }
}

void LoteImportacao::Envia(const std::function<void(int linha, const QString& erro)>& recusado)
{
    if (itens_.empty())
        return;
    std::vector<Item> itens;
    // The items are taken out before anything can fail, so whichever way the send ends they are
    // not sent a second time. An empty batch has already returned and uses up no batch number.
    itens.swap(itens_);
    const int numero = ++envios_;
    // The order matters: an open edit is cancelled first, then the changes still pending, refused
    // records included, and the rows go last. A change left pending would travel with the next
    // batch.
    auto limpa = [this] {
        if (!ds_->Active())
            return;
        if (ds_->State() != qv::data::DataSetState::Browse)
            ds_->Cancel();
        if (ds_->ChangeCount() > 0)
            ds_->CancelUpdates();
        ds_->EmptyDataSet();
    };
    // Refusals are matched by bookmark with the one taken in Inclui, not by position, and the
    // first answer for a record is kept.
    QHash<qv::data::TBookmark, QString> recusas;
    auto anterior = ds_->OnReconcileError;
    ds_->OnReconcileError = [&recusas](TClientDataSet*, qv::data::EReconcileError& e, qv::data::UpdateKind,
                                qv::data::ReconcileAction& action) {
        if (!recusas.contains(e.Bookmark))
            recusas.insert(e.Bookmark, e.message());
        // Skip leaves the refused record pending and lets the others go on; limpa discards it
        // after the results have been handed out.
        action = qv::data::ReconcileAction::Skip;
    };
    QString falhaEnvio;
    try {
        // -1 sets no limit on refusals, so one bad record does not stop the batch, whereas Aplica
        // passes 0 to tolerate none.
        ds_->ApplyUpdates(-1);
    } catch (const qv::sys::Error& e) {
        // The handler refers to the local recusas, so it must be replaced on the abort path too,
        // before the exception leaves this method.
        ds_->OnReconcileError = anterior;
        if (e.isAbort()) {
            limpa();
            throw;
        }
        falhaEnvio = e.message();
    } catch (const std::exception& e) {
        falhaEnvio = QString::fromUtf8(e.what());
    }
    ds_->OnReconcileError = anterior;
    if (!falhaEnvio.isEmpty()) {
        // The server applies a batch in one transaction: none of its records was
        // stored, and each of its rows says which batch it went in.
        limpa();
        // The range is found by sheet row, without relying on the order of the items. A first
        // batch holding rows 1 to 250 gives "Lote 1 (linhas 1 a 250) não gravado: " and the error;
        // a row with two records is reported twice.
        const auto [primeira, ultima] = std::minmax_element(
            itens.begin(), itens.end(), [](const Item& a, const Item& b) { return a.linha < b.linha; });
        const QString texto = QStringLiteral("Lote %1 (linhas %2 a %3) não gravado: %4")
                                  .arg(numero)
                                  .arg(primeira->linha)
                                  .arg(ultima->linha)
                                  .arg(falhaEnvio);
        for (const Item& it : itens)
            recusado(it.linha, texto);
        return;
    }
    const QString semTexto = QStringLiteral("O servidor recusou a gravação.");
    // An abort raised by a gravado is held until the loop ends. Later refusals are still reported,
    // but no further gravado runs, and the dataset is cleared before the abort is raised again.
    std::exception_ptr parada;
    for (const Item& it : itens) {
        const auto r = recusas.constFind(it.marca);
        if (r != recusas.constEnd()) {
            recusado(it.linha, r->isEmpty() ? semTexto : *r);
            continue;
        }
        if (!it.gravado || parada)
            continue;
        try {
            // The callback reads the stored record from the dataset, so the cursor is moved to it
            // first. The move is inside the try, so a failure there is also reported for this row.
            ds_->GotoBookmark(it.marca);
            it.gravado();
        } catch (const qv::sys::Error& e) {
            if (e.isAbort())
                parada = std::current_exception();
            else
                recusado(it.linha, e.message());
        } catch (const std::exception& e) {
            recusado(it.linha, QString::fromUtf8(e.what()));
        }
    }
    limpa();
    if (parada)
        std::rethrow_exception(parada);
}

// ---- the row loop -------------------------------------------------------------------

void LacoImportacao::erro(int linha, const QString& texto)
{
    if (log_) {
        // A row with a recorded end position has already finished, so this is a batch refusal: its
        // line waits in adiados_ and is inserted there after the send. A row still running has no
        // position yet and its error is appended at once. AoErrar is told immediately in both
        // cases, even without a log.
        const auto fim = fimLinha_.constFind(linha);
        if (fim != fimLinha_.constEnd())
            adiados_.append({*fim, Prefixo + texto});
        else
            log_->Adiciona(Prefixo + texto);
    }
    if (AoErrar)
        AoErrar(texto);
}

void LacoImportacao::retiraDosLotes(int linha)
{
    for (LoteImportacao* l : lotes_)
        l->Retira(linha);
}

void LacoImportacao::Envia()
{
    // Callbacks run during a send and may ask for another one; that inner request does nothing.
    // The Fim object clears the flag on exceptions as well, otherwise later sends would be
    // skipped.
    if (enviando_)
        return;
    enviando_ = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{enviando_};
    {
        // A batch that failed leaves no refusal waiting for its rows' lines.
        auto limpa = qScopeGuard([this] {
            adiados_.clear();
            fimLinha_.clear();
        });
        // An exception from one batch ends the loop, so the batches registered after it are not
        // sent by this call. Registration order therefore matters when the records of one batch
        // depend on those of another.
        for (LoteImportacao* l : lotes_)
            l->Envia([this](int linha, const QString& texto) { erro(linha, texto); });
        limpa.dismiss();
    }
    // The refusals go after their rows' lines: from the last position back, so
    // that each insertion leaves the earlier positions where they were; lines of
    // one position keep the order they came in.
    if (log_) {
        // With the log "a", "b" and the refusals (2, X), (1, Y), (1, Z), sorting gives Y, Z, X.
        // Inserting X at 2, then Z at 1, then Y at 1 leaves a, Y, Z, b, X.
        std::stable_sort(adiados_.begin(), adiados_.end(),
            [](const QPair<int, QString>& a, const QPair<int, QString>& b) { return a.first < b.first; });
        for (auto it = adiados_.crbegin(); it != adiados_.crend(); ++it)
            log_->Insere(it->first, it->second);
    }
    adiados_.clear();
    fimLinha_.clear();
}

bool LacoImportacao::Executa()
{
    // With no rows or just the header the loop does not run, and the import ends as completed.
    const int total = p_.Linhas();
    a_.Informa(QStringLiteral("Inicializando importação"), 1, total);
    for (int i = 1; i < total; ++i) {
        if (a_.Cancelado()) {
            // The send comes before the stop's line is added, so refusals from earlier rows stand
            // above it and the stop closes the log.
            Envia();
            if (log_)
                log_->Adiciona(Prefixo + LinhaCancelamento(i));
            return false;
        }
        // A failed row takes back what it put in the batches and discards what
        // it left in its datasets; an error the loop does not keep goes to the
        // caller after the rows before it were sent.
        auto desfaz = [&] {
            retiraDosLotes(i);
            if (Descarta)
                Descarta();
        };
        // The rows before it are sent on the way out; a failure of that send must
        // not take the place of the row's own error, which is the one reported.
        auto saiComEnvio = [&] {
            try {
                Envia();
            } catch (const std::exception&) {
            }
        };
        try {
            Linha(i);
        } catch (const qv::sys::Error& e) {
            // The failed row is withdrawn before any send; in the opposite order saiComEnvio would
            // store part of a row that is reported as failed. An abort leaves the loop even when
            // CapturaErros is true.
            desfaz();
            if (e.isAbort() || !CapturaErros) {
                saiComEnvio();
                throw;
            }
            erro(i, e.message());
        } catch (const std::exception& e) {
            desfaz();
            if (!CapturaErros) {
                saiComEnvio();
                throw;
            }
            erro(i, QString::fromUtf8(e.what()));
        }
        bool pendente = false;
        bool cheio = false;
        // The position is recorded after the row's own lines, its error included, and before a
        // full batch is sent, because erro looks it up during that send. It is kept while any
        // batch holds records, even if this row added none.
        for (const LoteImportacao* l : lotes_) {
            pendente = pendente || !l->Vazio();
            cheio = cheio || l->Cheio();
        }
        if (pendente && log_)
            fimLinha_.insert(i, log_->Tamanho());
        if (cheio)
            Envia();
        if (TextoProgresso)
            a_.Informa(TextoProgresso(i), i, total - 1);
        if (ProcessaEventos)
            QCoreApplication::processEvents();
    }
    Envia();
    return true;
}

// ---- reading the sheet ----------------------------------------------------------------

QString ColunaAusente(const PlanilhaImportacao& p, const QList<QPair<QString, QString>>& obrigatorias)
{
    // The first name of a pair is looked up and the second is shown to the user. The list order
    // decides which missing column is reported, as the check stops at the first.
    for (const auto& o : obrigatorias)
        if (!p.Tem(o.first))
            return QStringLiteral("Não foi identificado a coluna ") + o.second;
    return {};
}

QString CarregaPlanilha(PlanilhaImportacao& p, const QString& caminho, const QStringList& nomes,
    const QList<QPair<QString, QString>>& obrigatorias)
{
    try {
        p.Carrega(caminho);
        p.MapeiaCabecalho(nomes, ModoCabecalho::AparadoMaiusculas);
        return ColunaAusente(p, obrigatorias);
    } catch (const qv::sys::Error& e) {
        // An abort goes on to the caller as an exception; other errors of this type become the
        // returned reason.
        if (e.isAbort())
            throw;
        return e.message();
    }
}

// ---- texts -----------------------------------------------------------------------

QString Digitos(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    // The comparison accepts ASCII digits and not those of other scripts, which QChar::isDigit
    // would let through. "12.345-6" gives "123456", and a text without digits gives an empty one.
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r += c;
    return r;
}

bool LeValor(const QString& texto, qv::data::Decimal& valor)
{
    QString t = texto.trimmed();
    if (t.startsWith(QLatin1String("R$"), Qt::CaseInsensitive))
        t = t.mid(2);
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    // A blank cell, or one with just "R$", is a valid amount of 0.00, so a caller that requires a
    // value must check the text itself.
    if (t.isEmpty()) {
        valor = qv::data::Decimal(0, 2);
        return true;
    }
    // Digits must stand at both ends and around each separator, so "-5", ",50" and "5," are
    // refused.
    static const QRegularExpression forma(QStringLiteral("^[0-9]+([.,][0-9]+)*$"));
    if (!forma.match(t).hasMatch())
        return false;
    // A comma is the decimal point (dots then group thousands); without one, a
    // single dot is the decimal point unless exactly three digits follow it.
    QString inteiros = t;
    QString decimais;
    const int virgula = int(t.indexOf(QLatin1Char(',')));
    // "1.234,56" splits at the comma into "1.234" and "56", and the dots are removed below to give
    // 1234.56. "1,234.56" is refused, because a dot after the comma would make the decimal point
    // ambiguous.
    if (virgula >= 0) {
        if (t.count(QLatin1Char(',')) > 1 || t.indexOf(QLatin1Char('.'), virgula) >= 0)
            return false;
        inteiros = t.left(virgula);
        decimais = t.mid(virgula + 1);
    } else if (t.count(QLatin1Char('.')) == 1 && t.size() - t.indexOf(QLatin1Char('.')) - 1 != 3) {
        const int ponto = int(t.indexOf(QLatin1Char('.')));
        inteiros = t.left(ponto);
        decimais = t.mid(ponto + 1);
    }
    inteiros.remove(QLatin1Char('.'));
    // Extra decimals are accepted when they are zeros: "1,500" is 1.50, but "1,505" is refused
    // rather than rounded.
    if (decimais.size() > 2 && !QString(decimais.mid(2)).remove(QLatin1Char('0')).isEmpty())
        return false; // more than cents
    decimais = decimais.left(2);
    // Leading zeros go before the length check, so the limit of 16 counts digits that matter; one
    // digit is kept, so "000" becomes "0".
    while (inteiros.size() > 1 && inteiros.startsWith(QLatin1Char('0')))
        inteiros.remove(0, 1);
    if (inteiros.size() > 16)
        return false;
    // Decimals are padded on the right to two places, so "150,5" is parsed as "150.50" and "150"
    // as "150.00".
    return qv::data::Decimal::parse(
               QString(inteiros + QLatin1Char('.') + decimais.leftJustified(2, QLatin1Char('0'))), valor, 2)
        == qv::data::Decimal::ParseResult::Ok;
}

FormatoDataCurta::FormatoDataCurta(const QString& formato)
    : anterior_(qv::data::FormatSettings::global().shortDateFormat)
{
    // The setting is global, so other code formatting dates meanwhile sees it too. The member
    // initializer has already saved the old value, and nested instances must end in reverse order
    // to restore it properly.
    qv::data::FormatSettings::global().shortDateFormat = formato;
}

FormatoDataCurta::~FormatoDataCurta()
{
    qv::data::FormatSettings::global().shortDateFormat = anterior_;
}

std::function<void(const QString&)> AbreArquivoLog
    = [](const QString& caminho) { QDesktopServices::openUrl(QUrl::fromLocalFile(caminho)); };

std::function<QString()> EscolhePlanilha = [] {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), QStringLiteral("Importar"), QString(),
        QStringLiteral("Planilhas (*.xls *.xlsx)"));
};

bool PodeIncluirSetorGHE()
{
    const auto nivel = NivelAcesso(QStringLiteral("04001002"));
    // A user with no access level for this screen is answered false, the same as one whose level
    // does not allow inclusion.
    return nivel && nivel->NIVINCLUI == 1;
}

struct RelogioServidorImportacao::Anterior {
    ContextoAssinatura contexto;
};

RelogioServidorImportacao::RelogioServidorImportacao() : anterior_(std::make_unique<Anterior>())
{
    anterior_->contexto = ContextoAssinaturaAtual();
    ContextoAssinatura c = anterior_->contexto;
    // Without a server clock in the context there is nothing to replace, and the context stays as
    // it was.
    if (!c.horaServidor)
        return;
    auto original = c.horaServidor;
    // The first reading and its timer are shared pointers so that copies of the function use the
    // same pair instead of each asking the server.
    auto base = std::make_shared<QDateTime>();
    auto desde = std::make_shared<QElapsedTimer>();
    c.horaServidor = [original, base, desde] {
        // The server is asked at the first stamp, not at construction, and again while its answer
        // is invalid. If it said 10:00:00, a stamp 90,000 ms later gets 10:01:30, whatever happens
        // to the local wall clock.
        if (!base->isValid() || !desde->isValid()) {
            *base = original();
            desde->start();
            return *base;
        }
        return base->addMSecs(desde->elapsed());
    };
    DefineContextoAssinatura(c);
}

RelogioServidorImportacao::~RelogioServidorImportacao()
{
    DefineContextoAssinatura(anterior_->contexto);
}

// The members are undone in reverse order: the cursor first, then the stamp clock, then the date
// format.
struct ExecucaoImportacao::Estado {
    FormatoDataCurta formato{QStringLiteral("dd/MM/yyyy")};
    RelogioServidorImportacao relogio;
    qv::ui::TBusyCursor cursor;
};

ExecucaoImportacao::ExecucaoImportacao(const QString& caminhoPlanilha)
{
    // The check comes before Estado is created, so a missing file raises its error without any
    // process-wide setting having been touched.
    if (!QFileInfo(caminhoPlanilha).isFile())
        throw qv::sys::Error(QStringLiteral("Problemas para localizar o Arquivo."));
    estado_ = std::make_unique<Estado>();
}

// Defined here because the header just declares Estado, and the unique_ptr needs the complete type
// to delete it.
ExecucaoImportacao::~ExecucaoImportacao() = default;

void Reabre(TClientDataSet* ds, const QList<QPair<QString, QVariant>>& parametros)
{
    // The dataset is closed before its parameters change, so that Open fetches with the new
    // values.
    ds->Close();
    for (const auto& p : parametros)
        ds->Params().ParamByName(p.first).SetValue(p.second);
    ds->Open();
}

} // namespace qv::registry::importacao

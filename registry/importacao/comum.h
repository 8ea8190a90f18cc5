#pragma once
// What the spreadsheet imports share: the sheet with its header matched to the
// import's column names, the cell readers, the row-error log, the progress and
// cancel seam, the apply that turns a server refusal into the row's error, and
// the readers of digits, dates and amounts.
#include "platform/data/dataset.h"
#include "platform/data/decimal.h"
#include "platform/io/spreadsheet.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAbstractItemModel;

namespace qv::registry::importacao {

// Progress of a running import and the user's request to stop it. `progresso`
// gets (message, position, maximum); `cancelado` is asked between rows, never
// inside one, so a stopped import leaves no half-written row.
struct Acompanhamento {
    std::function<void(const QString& mensagem, int posicao, int maximo)> progresso;
    std::function<bool()> cancelado;

    void Informa(const QString& mensagem, int posicao, int maximo) const
    {
        if (progresso)
            progresso(mensagem, posicao, maximo);
    }
    bool Cancelado() const { return cancelado && cancelado(); }
};

// The texts of a stop asked by the user: the log line and the caller's text.
QString LinhaCancelamento(int linha);
QString TextoCancelamento();

// The largest sheet an import takes, in rows and in columns; a bigger one is
// refused before any row is written.
constexpr int kMaximoLinhas = 1048576;
constexpr int kMaximoColunas = 16384;

// How a header cell is compared with a column name.
enum class ModoCabecalho {
    AparadoMaiusculas, // trimmed, both sides upper-cased
    Maiusculas, // not trimmed, both sides upper-cased
};

// A sheet read for an import: the active sheet of the workbook, row 0 the
// header. The cell readers give the cell of a named column in a row; a name
// without a column reads as an empty cell. Each read stands on its own: an error
// value gives an empty text for that cell only.
class PlanilhaImportacao {
public:
    // Loads the workbook (SpreadsheetError with the reason when it cannot).
    void Carrega(const QString& caminho);
    // From the grid a spreadsheet was read into (the client and provider imports).
    void CarregaGrade(const QAbstractItemModel& grade);

    // Matches the header row against the names; when two columns carry one
    // name, the later one is taken.
    void MapeiaCabecalho(const QStringList& nomes, ModoCabecalho modo);
    int Coluna(const QString& nome) const { return colunas_.value(nome, -1); }
    bool Tem(const QString& nome) const { return Coluna(nome) >= 0; }

    // Rows from the header to the last row holding a cell.
    int Linhas() const { return linhas_; }

    // The cell as text, trimmed: the value of a formula, "" for an error value
    // or a cell that does not exist.
    QString LerCelula(const QString& nome, int linha) const;
    // The cell as a date: a whole number is a day number of the 1900 date
    // system (day 0 = 30 December 1899), a date cell its date, a text in
    // "dd/MM/yyyy" (with an optional "hh:mm[:ss]") its date; anything else, or a
    // date not after day 0, an invalid date-time.
    QDateTime LerData(const QString& nome, int linha) const;

private:
    QString texto(int linha, int coluna) const;
    qv::io::Cell celula(int linha, int coluna) const;
    bool grade_ = false;
    qv::io::Sheet folha_;
    QVector<QStringList> textos_; // grid imports: the grid's texts
    QHash<QString, int> colunas_;
    int linhas_ = 0;
};

// Day numbers and date texts, as LerData reads them.
QDateTime DataDeTexto(const QString& texto);

// The row-error log of an import: lines of text, saved at the end.
class LogImportacao {
public:
    void Adiciona(const QString& linha) { linhas_ << linha; }
    void Insere(int posicao, const QString& linha) { linhas_.insert(posicao, linha); }
    int Tamanho() const { return int(linhas_.size()); }
    const QStringList& Linhas() const { return linhas_; }
    bool Vazio() const { return linhas_.isEmpty(); }
    void Limpa() { linhas_.clear(); }
    QString Texto() const;
    // Writes the lines (UTF-8, one per line), replacing the file; the error
    // names the file when it cannot be written.
    void Salva(const QString& caminho) const;

private:
    QStringList linhas_;
};

// Applies a dataset's changes to the server, none tolerated. A refused change
// does not stay pending (it would go again with the next row's apply): it is
// discarded and the server's text raised as the row's error. The data module's
// refusal box is not shown; the text goes to the import's log or result.
void Aplica(qv::data::TClientDataSet* ds);

// How many sheet rows a batch of an import sends in one apply.
constexpr int kLinhasPorLote = 250;

// The records of many sheet rows posted into one dataset and sent to the server
// in one apply. The server stores each record on its own (a refused record
// leaves the others stored) and answers each refusal apart, which goes back to
// the sheet row that posted the record. The dataset is left empty after a send:
// a batch is for a set opened empty that the import appends to.
class LoteImportacao {
public:
    explicit LoteImportacao(qv::data::TClientDataSet* ds, int tamanho = kLinhasPorLote) : ds_(ds), tamanho_(tamanho) { }
    LoteImportacao(const LoteImportacao&) = delete;
    LoteImportacao& operator=(const LoteImportacao&) = delete;

    qv::data::TClientDataSet* DataSet() const { return ds_; }
    // The current record, just posted, is the sheet row's; `gravado` runs once
    // the server stored it, with the dataset on the record (the keys the
    // server gave written in it).
    void Inclui(int linha, std::function<void()> gravado = {});
    // Takes back what a sheet row put in the batch (its row failed afterwards).
    void Retira(int linha);
    bool Vazio() const { return itens_.empty(); }
    bool Cheio() const { return int(itens_.size()) >= tamanho_; }
    bool Contem(int linha) const;
    // Sends the batch: for each record in the order posted, `gravado` when it was
    // stored, else `recusado` with the server's text (a send that fails as a
    // whole stored none of them: it refuses every record with "Lote N (linhas A
    // a B) não gravado: " and its text, N counting this batch's sends from 1 and
    // A and B its first and last sheet rows). A `gravado` that fails is its
    // row's error, handed to `recusado` likewise. A stop asked by the user
    // (an abort) is raised once the batch is cleared.
    void Envia(const std::function<void(int linha, const QString& erro)>& recusado);

private:
    struct Item {
        int linha;
        qv::data::TBookmark marca;
        std::function<void()> gravado;
    };
    qv::data::TClientDataSet* ds_;
    int tamanho_;
    std::vector<Item> itens_;
    int envios_ = 0; // batches sent so far
};

// The row loop the imports share: rows 1 to Linhas() - 1 of the sheet, the
// user's stop asked before each row, the row's error to the log, the progress
// after each row, and the batches of the import sent when one is full, before a
// stop and at the end. A record a batch refuses is logged as its sheet row's
// error, right after the lines that row logged, so the log reads as if each row
// had been sent on its own.
class LacoImportacao {
public:
    LacoImportacao(const PlanilhaImportacao& planilha, LogImportacao* log, const Acompanhamento& acompanhamento)
        : p_(planilha), log_(log), a_(acompanhamento)
    {
    }
    LacoImportacao(const LacoImportacao&) = delete;
    LacoImportacao& operator=(const LacoImportacao&) = delete;

    // The work of sheet row i; a qv::sys::Error or std::exception is the row's error.
    std::function<void(int i)> Linha;
    // The progress text after row i.
    std::function<QString(int i)> TextoProgresso;
    // After a row's error: discards what the row left pending in its datasets.
    std::function<void()> Descarta;
    // Told of each row error logged (a batch's refusals included).
    std::function<void(const QString& texto)> AoErrar;
    // The start of a row error's log line (and of the stop's).
    QString Prefixo;
    // false: a row's error ends the loop (it reaches the caller, after the
    // batches sent what the rows before it posted).
    bool CapturaErros = true;
    // Pending window events are run after each row's progress.
    bool ProcessaEventos = false;

    // A batch of the import; batches are sent in the order given.
    void Usa(LoteImportacao& lote) { lotes_.push_back(&lote); }
    // Runs the rows. false when the user stopped it: the batches sent, the
    // stop's line logged.
    bool Executa();
    // Sends the batches now (a row needs what they hold).
    void Envia();

private:
    void erro(int linha, const QString& texto);
    void retiraDosLotes(int linha);

    const PlanilhaImportacao& p_;
    LogImportacao* log_;
    const Acompanhamento& a_;
    std::vector<LoteImportacao*> lotes_;
    QHash<int, int> fimLinha_; // sheet row -> log size after its lines, while a batch may hold it
    QList<QPair<int, QString>> adiados_; // (log position, line) of the batch's refusals
    bool enviando_ = false;
};

// The first reason the sheet cannot be imported as it is: the workbook read
// with its header matched to the names, then each required column (header
// name, and the name its text gives) present: "Não foi identificado a coluna
// X". Empty when there is none.
QString CarregaPlanilha(PlanilhaImportacao& p, const QString& caminho, const QStringList& nomes,
    const QList<QPair<QString, QString>>& obrigatorias);
QString ColunaAusente(const PlanilhaImportacao& p, const QList<QPair<QString, QString>>& obrigatorias);

// The characters "0" to "9".
QString Digitos(const QString& texto);

// An amount as people type it in a sheet: "150" is 150.00, "150,5" and
// "150.50" are 150.50, "R$ 1.234,56" and "1234,56" are 1234.56. A comma is the
// decimal point; without one, a dot followed by exactly three digits groups
// thousands ("2.000"). False when the text holds something else than an amount
// (or more than cents).
bool LeValor(const QString& texto, qv::data::Decimal& valor);

// The short date format of the program, set for an import and restored after it.
class FormatoDataCurta {
public:
    explicit FormatoDataCurta(const QString& formato);
    ~FormatoDataCurta();
    FormatoDataCurta(const FormatoDataCurta&) = delete;
    FormatoDataCurta& operator=(const FormatoDataCurta&) = delete;

private:
    QString anterior_;
};

// Stops a dataset's controls from following the import for its lifetime.
class ControlesSuspensos {
public:
    explicit ControlesSuspensos(qv::data::TClientDataSet* ds) : ds_(ds)
    {
        if (ds_)
            ds_->DisableControls();
    }
    ~ControlesSuspensos()
    {
        if (ds_)
            ds_->EnableControls();
    }
    ControlesSuspensos(const ControlesSuspensos&) = delete;
    ControlesSuspensos& operator=(const ControlesSuspensos&) = delete;

private:
    qv::data::TClientDataSet* ds_;
};

// Opens a log file with the desktop's program for it (the shell's "open"); tests
// replace it.
extern std::function<void(const QString& caminho)> AbreArquivoLog;

// The open dialog of the imports ("Planilhas|*.xls;*.xlsx"): the chosen file, or
// an empty text; tests replace it.
extern std::function<QString()> EscolhePlanilha;

// Whether the user's group may include sectors, functions and exposure groups
// in a risk analysis (screen code "04001002", NIVINCLUI 1).
bool PodeIncluirSetorGHE();

// For the lifetime of an import, the record stamps read the server's clock once
// and follow it with the local monotonic clock (the stamp counts minutes), instead
// of asking the server at every post.
class RelogioServidorImportacao {
public:
    RelogioServidorImportacao();
    ~RelogioServidorImportacao();
    RelogioServidorImportacao(const RelogioServidorImportacao&) = delete;
    RelogioServidorImportacao& operator=(const RelogioServidorImportacao&) = delete;

private:
    struct Anterior;
    std::unique_ptr<Anterior> anterior_;
};

// What the imports of employees, work posts and exams run under: the sheet
// checked to be a file ("Problemas para localizar o Arquivo." when it is not),
// then the short date format "dd/MM/yyyy", the stamps on the server clock and
// the busy cursor, all undone when it goes.
class ExecucaoImportacao {
public:
    explicit ExecucaoImportacao(const QString& caminhoPlanilha);
    ~ExecucaoImportacao();
    ExecucaoImportacao(const ExecucaoImportacao&) = delete;
    ExecucaoImportacao& operator=(const ExecucaoImportacao&) = delete;

private:
    struct Estado;
    std::unique_ptr<Estado> estado_;
};

// Reopens a dataset with the parameters given by name (the others keep their values).
void Reabre(qv::data::TClientDataSet* ds, const QList<QPair<QString, QVariant>>& parametros);

} // namespace qv::registry::importacao

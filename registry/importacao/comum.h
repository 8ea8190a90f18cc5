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
    AparadoMaiusculas,   // trimmed, both sides upper-cased
    Maiusculas,          // not trimmed, both sides upper-cased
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
    QVector<QStringList> textos_;   // grid imports: the grid's texts
    QHash<QString, int> colunas_;
    int linhas_ = 0;
};

// Day numbers and date texts, as LerData reads them.
QDateTime DataDeTexto(const QString& texto);

// The row-error log of an import: lines of text, saved at the end.
class LogImportacao {
public:
    void Adiciona(const QString& linha) { linhas_ << linha; }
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

// Reopens a dataset with the parameters given by name (the others keep their values).
void Reabre(qv::data::TClientDataSet* ds, const QList<QPair<QString, QVariant>>& parametros);

} // namespace qv::registry::importacao

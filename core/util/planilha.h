#pragma once
// Reading a spreadsheet into a grid (the client and provider imports).
#include <QString>

class QAbstractItemModel;
namespace qv::io {
class Sheet;
}

// Reads the active sheet of an XLS or XLSX file into the model: as many rows
// and columns as the sheet has from A1 to its last used cell, sheet row i and
// column j in model row i and column j (the title row first), each cell as the
// spreadsheet program's automation gives its value as text (numbers with the
// locale's decimal separator, dates as dd/MM/yyyy [hh:mm:ss]). True when read;
// an unreadable file raises qv::io::SpreadsheetError with the reason.
bool ImportaPlanilhaGrid(QAbstractItemModel& grade, const QString& arquivo);

// The text a cell's value takes in the grid.
QString TextoCelulaGrade(const qv::io::Sheet& planilha, int linha, int coluna);

#pragma once
// Helpers of the report tests: fixtures, sample data and the text of PDF pages.
#include "platform/report/datasource.h"

#include <QString>

#include <memory>

namespace qv::report::testing {

QString fixture(const QString& name);
// The text of one page (1-based) or of every page (0) of a PDF, read back with pdftotext.
QString pdfText(const QString& pdfFile, int page = 0);
QString pdfText(const QByteArray& pdf, int page = 0);
int pdfPageCount(const QString& pdfFile);
// Renders one page of a PDF to PNG (pdftoppm) into the tests' output folder; returns its path.
QString pdfPageToPng(const QString& pdfFile, int page, const QString& baseName);

// Companies (EMPCODIGO, EMPRAZAOSOCIAL, TPEEMPRESA, VALOR) and their contacts
// (EMPCODIGO, CONNOME) linked to them.
struct SampleData {
    MemoryDataSet empresas{{"EMPCODIGO", "EMPRAZAOSOCIAL", "TPEEMPRESA", "VALOR"}};
    MemoryDataSet contatos{{"EMPCODIGO", "CONNOME"}};
    SampleData();
};

} // namespace qv::report::testing

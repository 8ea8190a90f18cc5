#pragma once
// Small helpers shared by the tests.
#include <QString>
#include <QTemporaryDir>

namespace qv::testing {

// Folder of the source tree (fixtures) and of the build tree (tools, output).
QString sourceDir();
QString binaryDir();

// Folder where tests leave what a person may want to look at (screenshots,
// rendered pages): <build>/test-output/<sub>. Created when missing.
QString outputDir(const QString& sub = QString());

// A file in outputDir(sub) that a test writes and reads back (a PDF it reads
// the text of, a page it renders): its name starts with the running test's
// name ("Suite.Test-name.pdf"), so that tests run side by side (ctest -j)
// never read each other's copy.
QString outputFile(const QString& sub, const QString& name);

} // namespace qv::testing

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

} // namespace qv::testing

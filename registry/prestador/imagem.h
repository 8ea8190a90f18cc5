#pragma once
// The pictures of the provider row: RedimensionaImagem scales a JPEG file to a
// width (bilinear, 16.16 fixed point on whole scan lines) and saves it back at
// the highest quality; the file choice of the registry goes through one seam so
// that it can be answered without a dialog.
#include <QString>

#include <functional>

class QWidget;

namespace qv::registry {

// The largest picture file the registry reads, and the largest picture in pixels.
constexpr qint64 kTamanhoMaximoImagem = 20 * 1024 * 1024;
constexpr int kLadoMaximoImagem = 12000;

// Resizes the JPEG file to `largura` pixels, the height in proportion (to the
// nearest pixel). The file is first renamed to the same name with ".$$$", the
// result saved under the original name and the ".$$$" file deleted; on a failure
// the original is put back and qv::sys::Error is raised.
void RedimensionaImagem(const QString& arquivo, int largura);

// The file the user chooses to open (empty: none).
using EscolhaArquivo = std::function<QString(QWidget* pai, const QString& titulo, const QString& filtro)>;
void DefineEscolhaArquivo(EscolhaArquivo escolha); // empty: the platform's dialog
QString EscolheArquivo(QWidget* pai, const QString& titulo, const QString& filtro);

} // namespace qv::registry

#pragma once
// The photos of sectors and GHE: a JPEG file the user picks, stored as a JPEG
// 240 pixels wide (the height in proportion) in the photo row's FOTO field.
// - ImportarFoto: the file dialog, the picture resized through the working file
//   "Imagem.JPG" of the temporary folder, the field filled with the result.
// - RedimensionarFoto: a JPEG file rewritten at a width (its ".$$$" backup only
//   during the rewrite).
// - ReamostrarBitmap: bilinear resampling of 24-bit pixels in 16.16 fixed point.
// - GravarJPEG: a bitmap encoded as JPEG at the highest quality into a folder.
// The file choice and the size limits are the registry's (registry/prestador/imagem.h).
#include <QImage>
#include <QString>

class QWidget;

namespace qv::data {
class TField;
}

namespace qv::risk {

// The width every photo is stored at.
constexpr int kLarguraFoto = 240;

// The Windows MulDiv: a * b / c with a 64-bit intermediate, rounded to the
// nearest integer, halves away from zero (-1 when c is 0).
int MulDiv(int a, int b, int c);

// Fills `destino`, whose size is already set, from `origem`; both become 24-bit
// pixels (blue, green, red in memory order). The same size copies the source.
void ReamostrarBitmap(const QImage& origem, QImage& destino);

// Encodes the bitmap as JPEG at quality 100 into pasta/arquivo, creating the
// folder when missing; true, or qv::sys::Error when it could not be written.
bool GravarJPEG(const QImage& bitmap, const QString& pasta, const QString& arquivo);

// Rewrites the JPEG file as a JPEG `largura` pixels wide, the height
// MulDiv(largura, height, width). A file that is no JPEG, or a picture over the
// registry's limits (before it is decoded), raises qv::sys::Error and leaves the
// file as it was.
void RedimensionarFoto(const QString& arquivo, int largura);

// The working file of the imports: "Imagem.JPG" in the temporary folder.
QString ArquivoTrabalhoFoto();

// The open-picture dialog and, when a file is chosen, its picture resized to
// 240 pixels into `foto` (the photo row's FOTO field, in insert or edit). The
// field changes only once the resized JPEG is ready; a refused file is told and
// leaves it as it was. True when the field was filled; `imagem` (when given)
// then holds the picture stored.
bool ImportarFoto(qv::data::TField* foto, QWidget* pai = nullptr, QImage* imagem = nullptr);

} // namespace qv::risk

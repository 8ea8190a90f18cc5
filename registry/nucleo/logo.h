#pragma once
// The logo of a register's row (the núcleo's, a third party's): a JPEG picture in
// a blob field, shown by a bound picture in a " Logo " group with its
// "Pesquisar" button (and "Limpar"), loaded from a file the user picks.
#include "registry/nucleo/controles.h"

#include <QString>
#include <QtGlobal>

class QGroupBox;
class QWidget;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TDBImage;
} // namespace qv::ui

namespace qv::registry {

// The largest logo file read.
constexpr qint64 kTamanhoMaximoLogo = 4 * 1024 * 1024;

struct GrupoLogo {
    QGroupBox* grupo = nullptr;
    qv::ui::TDBImage* imagem = nullptr;
    qv::ui::TcxButton* pesquisar = nullptr;
    qv::ui::TcxButton* limpar = nullptr; // only when asked for
};
// The group ("grpLogo", "imgLogo", "btnPesquisarLogo", "btnLimparLogo") over the
// field; the picture at least 200 pixels wide and `alturaMinima` high.
GrupoLogo MontaGrupoLogo(BotaoDoForm botao, QWidget* dono, qv::data::TDataSource* fonte, const QString& campo,
    int alturaMinima, bool comLimpar);

// The picture follows the field of the current row; no row or an empty logo clears it.
void MostraLogoDoCampo(qv::ui::TDBImage* imagem, qv::data::TClientDataSet* ds, const QString& campo);
// Reads the JPEG file into the field (the row put into edit) and shows it. A file
// that cannot be opened, is larger than kTamanhoMaximoLogo or is no JPEG is
// refused with a message and changes nothing.
bool CarregaLogoNoCampo(
    qv::ui::TDBImage* imagem, qv::data::TClientDataSet* ds, const QString& campo, const QString& arquivo);
// Empties the field (the row put into edit) and the picture; nothing without an open dataset.
void LimpaLogoDoCampo(qv::ui::TDBImage* imagem, qv::data::TClientDataSet* ds, const QString& campo);

} // namespace qv::registry

#pragma once
// The physicians of the current attendance post: the server rebuilds the list
// from the núcleo's physicians; here the default physician of the post is marked.
#include "core/forms/padrao.h"

namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TDBGrid;
class TcxButton;
} // namespace qv::ui

class TfrmGerenciarMedicos : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmGerenciarMedicos(QWidget* parent = nullptr);

    qv::data::TDataSource* dsMedicos = nullptr;
    qv::ui::TDBGrid* grdMedicos = nullptr;
    qv::ui::TcxButton* btnAtualizarLista = nullptr;
    qv::ui::TcxButton* btnFechar = nullptr;

    void FormShow(QObject* sender) override;
    void btnAtualizarListaClick(QObject* sender);

private:
    void reabreLista();
};

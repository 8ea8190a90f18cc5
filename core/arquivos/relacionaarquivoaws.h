#pragma once
// TfrmRelacionaArquivoAWS: the files attached to one record (table and keys):
// adding one (zipped into the storage), viewing, deleting the row and the
// web-portal visibility flag.
#include "core/forms/padrao.h"

#include <QString>

#include <functional>

namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TDBGrid;
class TcxButton;
} // namespace qv::ui

class TfrmRelacionaArquivoAWS : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmRelacionaArquivoAWS(QWidget* parent = nullptr);
    ~TfrmRelacionaArquivoAWS() override;

    int NucCodigo = 0;
    int CliCodigo = 0;
    int Chave1 = 0;
    int Chave2 = 0;
    QString Tabela;

    qv::ui::TDBGrid* grdArquivos = nullptr;
    qv::ui::TcxButton* btnIncluir = nullptr;
    qv::ui::TcxButton* btnExcluir = nullptr;
    qv::ui::TcxButton* btnVisAnexo = nullptr;
    qv::ui::TcxButton* btnFechar = nullptr;

    // Opens the record's attachment rows and shows the list modally.
    static void RelacionarArquivo(int cliCodigo, int nucCodigo, const QString& tabela, int chave1, int chave2, int tp);

    void btnIncluirClick();
    void btnExcluirClick();
    void btnVisAnexoClick();
    // "Exibir Web" changed: pending changes go to the server at once.
    void ExibirWebAlterado();

    // The open dialog (tests answer it); an empty text when cancelled.
    static std::function<QString(QWidget*)>& EscolheArquivo();

private:
    qv::data::TDataSource* dsArquivos = nullptr;
};

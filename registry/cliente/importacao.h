#pragma once
// The "Novo" menu of the client registry: "Importar" (the client spreadsheet
// import) and "Importar Exames na Cliente selecionado" (the performed-exams
// import for the company selected in the list). Both imports are reached through
// their contracts (core/contratos/cadastro.h); until one is in the program the
// user is told it is not available, before any file is asked for.
#include <QObject>
#include <QString>

#include <functional>

class TfrmPadraoCadastro;
class QAction;

class TImportacaoClienteMenu : public QObject {
    Q_OBJECT
public:
    explicit TImportacaoClienteMenu(TfrmPadraoCadastro* form);

    QAction* mnuImportar = nullptr;
    QAction* ImportarExamesnaEmpresaSelecionadoa1 = nullptr;

    void mnuImportarClick();
    void ImportarExamesnaEmpresaSelecionadoa1Click();

    // The spreadsheet chosen by the user; empty when cancelled (the imports' one
    // file-choice seam unless a test replaces it here).
    std::function<QString()> EscolhePlanilha;
    // Opens the import log with the shell (tests replace it).
    std::function<void(const QString&)> AbreLog;

private:
    TfrmPadraoCadastro* form_;
};

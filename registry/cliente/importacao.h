#pragma once
// The "Novo" menu of the client registry: "Importar" (the client spreadsheet
// import) and "Importar Exames na Cliente selecionado" (the performed-exams
// import for the selected company). Both imports are reached by name
// (ChamaRotina), so the registry does not link them: until they are in the
// program the user is told they are not available.
//
//   "TImportacaoCliente.ImportarPlanilha": in NUCCODIGO, USUCODIGO, ARQUIVO;
//       out pRetorno (the failure's text); result true when imported.
//   "TImportacaoFuncionarioExame.ImportarPlanilha": in USUCODIGO, CLICODIGO,
//       NUCCODIGO, EMPCODIGO, ARQUIVO; out pRetorno, pLog (the log file, when
//       one was written); result true when imported.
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

    // The spreadsheet chosen by the user ("Planilhas|*.xls;*.xlsx"); empty when
    // cancelled (tests replace it).
    std::function<QString()> EscolhePlanilha;
    // Opens the import log with the shell (tests replace it).
    std::function<void(const QString&)> AbreLog;

private:
    TfrmPadraoCadastro* form_;
};

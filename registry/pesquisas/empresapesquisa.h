#pragma once
// The company search "Pesquisa - Empresa" and its entry routine PesquisaEmpresa.
// The dialog keeps no result of its own: it fills dmArqConsulta.cdsEmpresa and
// the caller reads the current row (or, with pMultiSelect, the rows whose
// SELECIONA is "S") after an OK.
#include "core/catalog/ArqConsulta.h"
#include "core/forms/padraopesquisa.h"

#include <QColor>
#include <QString>

namespace qv::data {
class TClientDataSet;
}

class TfrmEmpresaPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
    Q_PROPERTY(int pTipoEmpresa MEMBER pTipoEmpresa)
    Q_PROPERTY(bool pMultiSelect MEMBER pMultiSelect)
public:
    explicit TfrmEmpresaPesquisa(QWidget* parent = nullptr);

    int pTipoEmpresa = -1; // company type the search is restricted to; -1: any
    bool pMultiSelect = false; // shows the tick column

    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;
    virtual void btnPesquisarClick(QObject* sender);

    // The search kinds of the combo, in order.
    enum Tipo { Codigo = 0, Fantasia = 1, RazaoSocial = 2 };
    // TIPOPARAMETRO and the value parameter of the query module's company
    // provider for a kind (2 code, read as an integer, 0 when it is not one;
    // 3 trade name; 1 razão social; texts as typed).
    static void ParametroTipo(qv::data::TClientDataSet* ds, int tipo, const QString& texto);
    // Reopens the query module's company set as the search does, for the
    // session's núcleo and user: kind tipo with the text given.
    static void Pesquisa(int tipoEmpresa, int tipo, const QString& texto);
    // Background of a company row by its TPEEMPRESA (black text); invalid for
    // another type.
    static QColor CorTipoEmpresa(int tipo);
    // Colours the rows of a company grid by TPEEMPRESA.
    static void ColoreGrade(qv::ui::TDBGrid* grade);
    // "Empresa com Restrição no Cadastro" when the current company is blocked.
    static void AvisaRestricao(
        qv::data::TClientDataSet* ds, QLatin1String campo = catalogo::ArqConsulta::cdsEmpresa::Campo::EMPBLOQGERAL);
};

extern TfrmEmpresaPesquisa* frmEmpresaPesquisa;

// Shows the company search over the overlay; on OK with a current row gives its
// code and razão social and true, otherwise false leaving both unchanged.
bool PesquisaEmpresa(int& pEmpCodigo, QString& pEmpRazaoSocial);

// The company of a code typed into a code box: true with its razão social when
// the session's núcleo has it (the company set then holds that one row); a code
// of 0 or below finds nothing and asks the server nothing.
bool ProcuraEmpresaPorCodigo(int pEmpCodigo, QString& pEmpRazaoSocial);

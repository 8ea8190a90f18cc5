#pragma once
// The employee search "Consulta de Funcionários": employees of the núcleo's
// companies by code, name, company, RG, CPF or company CNPJ, active and/or
// dismissed, in dmArqConsulta.cdsConsFuncionario; callers read its current row.
#include "core/forms/padraopesquisa.h"

#include <QColor>

class QCheckBox;
class QLabel;

class TfrmFuncionarioConsulta : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmFuncionarioConsulta(QWidget* parent = nullptr);

    enum Tipo { Codigo = 0, Nome = 1, RazaoSocial = 2, RG = 3, CPF = 4, CNPJEmpresa = 5 };

    QCheckBox* chkAtivos = nullptr;
    QCheckBox* chkDemitidos = nullptr;
    QLabel* pnlAfastado = nullptr;
    QLabel* pnlDemitido = nullptr;

    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;
    virtual void btnPesquisarClick(QObject* sender);

    // DEMITIDO from the two boxes: 3 both, 2 only dismissed, 1 otherwise.
    static int Demitido(bool ativos, bool demitidos);
    // Colours of a row: by company type, then on leave, then dismissed (later wins).
    static void CorLinha(
        const QVariant& tipoEmpresa, const QVariant& status, const QVariant& demissao, QColor& fundo, QColor& texto);
};

extern TfrmFuncionarioConsulta* frmFuncionarioConsulta;

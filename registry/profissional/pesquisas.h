#pragma once
// The pick dialogs through which every subsystem chooses a professional or a
// service provider: the general professional search, the provider search, the
// multi-select search that hands back TProfissional entries, the physicians of a
// company and the attendance posts of a professional.
#include "core/forms/padraopesquisa.h"
#include "registry/profissional/infprofissional.h"

#include <QList>
#include <QMap>

class QLabel;

// "Pesquisa de Profissionais" over the query module's cdsProfissionalPesq.
class TfrmProfPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmProfPesquisa(QWidget* parent = nullptr);
    // 2: every provider; 1: only those integrated (sent as TPINTEGRA).
    int tpBusca = 2;
    void MostraSelecao(bool mostra);
    void btnPesquisarClick(QObject* sender);
};
// Shows the search over the overlay; its modal result. The choice is the current
// row of the query module's cdsProfissionalPesq (marked rows: SELECIONA = "S").
int PesquisaProfissionais(bool mostraSelecao);

// "Pesquisa de Prestador de Serviços" over the query module's cdsProfissional.
class TfrmPrestadorPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmPrestadorPesquisa(QWidget* parent = nullptr);
    void btnPesquisarClick(QObject* sender);
};
// True with the chosen provider's code and name.
bool PesquisaPrestador(int& codigo, QString& nome);

// "Pesquisa - Profissionais" over the registry module's cdsProfissionalPesq.
class TfrmTecnicoPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmTecnicoPesquisa(QWidget* parent = nullptr);
    ~TfrmTecnicoPesquisa() override;

    // Appends the chosen professionals to objLista; true when at least one was.
    static bool SelecionarProfissional(QList<TProfissional>& objLista, bool pSelecionarVarios);

    bool FSelecionarVarios = false;
    QLabel* lblSelecionados = nullptr;
    // The marked professionals by code, in the order they were marked.
    QMap<int, TProfissional> dicProfissional;
    QList<int> ordem;

    void btnPesquisarClick(QObject* sender);
    void btnIncluirClick(QObject* sender);
    void SelecionadoAlterado();

private:
    void mostraSelecionados();
};

// "Pesquisa de Médicos da Empresa" over the query module's cdsEmpProfissional.
class TfrmPesqEmpMedico : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmPesqEmpMedico(QWidget* parent = nullptr);
    int EmpCodigo = 0;
    qv::ui::TcxButton* btnRelacionarMedico = nullptr;
    void btnRelacionarMedicoClick(QObject* sender);

    // True with the chosen physician and registration; the caller opens
    // cdsEmpProfissional with the company first.
    static bool RelacionarMedicoEmpresa(int pEmpCodigo, int& pCodigo, QString& pProNome, QString& pOrgao,
        QString& pNumeroRegistro, QString& pEstadoRegistro);
};

// "Pesquisa - Posto de Atendimento" over the query module's cdsPesqProPAtendimento.
class TfrmProfPostoAtendimentoPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmProfPostoAtendimentoPesquisa(QWidget* parent = nullptr);
};
// With fewer than two posts, OK at once (the current row is the only post, or
// none); otherwise the dialog's modal result. The choice is the current row.
int PesquisaPostoAtendimentoProfissional(int proCodigo);

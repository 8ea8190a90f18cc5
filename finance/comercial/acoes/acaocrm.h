#pragma once
// The records through which the commercial screens hand structured values to
// the server methods of TsmComercial.
//
// TAcaoCRM is the one the client builds: a sales action as InserirAcao (the
// first action of a quote) and EncerrarAcao (the pending action realised, the
// next one scheduled) receive it. It travels in the protocol's object form
// ({"type": "TAcaoCRM", "id", "fields"}), each field under its own name
// (FCodigoOrcamento ... FDataRealizacao); dates as ISO 8601 local texts, an
// empty date (a first action's realisation, a finalising action's agenda) as
// null. The proxy call consumes the object: it is freed once marshalled.
//
// The service, instalment and exam records are the parameter types of server
// methods the client does not call; they are declared here as types only.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class TAcaoCRM : public QObject {
    Q_OBJECT
    Q_PROPERTY(int FCodigoOrcamento READ CodigoOrcamento WRITE SetCodigoOrcamento)
    Q_PROPERTY(int FAno READ Ano WRITE SetAno)
    Q_PROPERTY(int FNucCodigo READ NucCodigo WRITE SetNucCodigo)
    Q_PROPERTY(int FCodigoHistorico READ CodigoHistorico WRITE SetCodigoHistorico)
    Q_PROPERTY(int FCodigoAcao READ CodigoAcao WRITE SetCodigoAcao)
    Q_PROPERTY(int FUsuario READ Usuario WRITE SetUsuario)
    Q_PROPERTY(QString FObservacoes READ Observacoes WRITE SetObservacoes)
    Q_PROPERTY(double FPercentualFechamento READ PercentualFechamento WRITE SetPercentualFechamento)
    Q_PROPERTY(QDateTime FDataAgendamento READ DataAgendamento WRITE SetDataAgendamento)
    Q_PROPERTY(QDateTime FDataRealizacao READ DataRealizacao WRITE SetDataRealizacao)
public:
    explicit TAcaoCRM(QObject* parent = nullptr) : QObject(parent) { }

    // The quote: number CDONUMERO, two-digit year CDOANO as a number, núcleo.
    int CodigoOrcamento() const { return FCodigoOrcamento; }
    void SetCodigoOrcamento(int v) { FCodigoOrcamento = v; }
    int Ano() const { return FAno; }
    void SetAno(int v) { FAno = v; }
    int NucCodigo() const { return FNucCodigo; }
    void SetNucCodigo(int v) { FNucCodigo = v; }
    // COHCODIGO of the pending history row being closed; 0 for a first action.
    int CodigoHistorico() const { return FCodigoHistorico; }
    void SetCodigoHistorico(int v) { FCodigoHistorico = v; }
    // The action type CEACODIGO of the next action.
    int CodigoAcao() const { return FCodigoAcao; }
    void SetCodigoAcao(int v) { FCodigoAcao = v; }
    int Usuario() const { return FUsuario; }
    void SetUsuario(int v) { FUsuario = v; }
    QString Observacoes() const { return FObservacoes; }
    void SetObservacoes(const QString& v) { FObservacoes = v; }
    double PercentualFechamento() const { return FPercentualFechamento; }
    void SetPercentualFechamento(double v) { FPercentualFechamento = v; }
    // Not valid: no date (sent as null).
    QDateTime DataAgendamento() const { return FDataAgendamento; }
    void SetDataAgendamento(const QDateTime& v) { FDataAgendamento = v; }
    QDateTime DataRealizacao() const { return FDataRealizacao; }
    void SetDataRealizacao(const QDateTime& v) { FDataRealizacao = v; }

private:
    int FCodigoOrcamento = 0;
    int FAno = 0;
    int FNucCodigo = 0;
    int FCodigoHistorico = 0;
    int FCodigoAcao = 0;
    int FUsuario = 0;
    QString FObservacoes;
    double FPercentualFechamento = 0;
    QDateTime FDataAgendamento;
    QDateTime FDataRealizacao;
};

// An owning list: reading past the end gives no item, writing past the end does nothing.
template <class T> class TListaCRM {
public:
    // The list owns the item from now on.
    void Add(T* item) { FItens.emplace_back(item); }
    int Count() const { return int(FItens.size()); }
    T* Items(int indice) const { return indice >= 0 && indice < Count() ? FItens[size_t(indice)].get() : nullptr; }
    // Replaces (and frees) the item at a position inside the list; the list owns the new one.
    void SetItems(int indice, T* item)
    {
        if (indice >= 0 && indice < Count())
            FItens[size_t(indice)].reset(item);
        else
            delete item;
    }

private:
    std::vector<std::unique_ptr<T>> FItens;
};

// A service line of a closed quote (InsereServicosFinanceiro, InsereServicoFaturamentoFixo).
struct TServicoCRM {
    int CodEmpresaIntegradora = 0;
    int CodGrupoFaturamento = 0;
    int CodNucleo = 0;
    int QtdFuncionarios = 0;
    int TipoFaturamento = 0;
    int TipoValor = 0;
    QString Descricao;
    QString InicioCobranca;
    double Excedente = 0;
    double Valor = 0;
};
using TListaServicoCRM = TListaCRM<TServicoCRM>;

// An instalment of a quote (InsereParcelasOrcamento).
struct TParcelasServicoCRM {
    int CodigoParcela = 0;
    int NumeroParcela = 0;
    QDateTime DataPagamento;
    QString Descricao;
    double Valor = 0;
};
struct TListaParcelasOrcamentoCRM {
    int NumeroOrcamento = 0;
    int Ano = 0;
    int NumeroRevisao = 0;
    int NucCodigo = 0;
    TListaCRM<TParcelasServicoCRM> Parcelas;
};

// An exam line of a closed quote (InsereExamesFinanceiro).
struct TExameCRM {
    int CodigoExame = 0;
    int NucCodigo = 0;
    QString Descricao;
    double Desconto = 0;
    double Valor = 0;
    double ValorOriginal = 0;
};
using TListaExamesCRM = TListaCRM<TExameCRM>;

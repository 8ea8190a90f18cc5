#pragma once
// One risk of a GHE as the risk dialog holds it and as it travels to and from
// the application server: a plain record of 29 values with one flat JSON object
// of the same 29 members (keys as the server spells them, "lT" .. "ultrapassaLimTomBiologico").
// Reading is strict: a missing or unknown member, or a value of the wrong kind,
// is refused with a message naming it, never taken as a default.
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The six risk types, in the order of the dialog's buttons.
enum class TTipoRisco { trFisico = 0, trQuimico, trBiologico, trErgonomico, trAcidente, trAusente };

// "trFisico" .. "trAusente".
QString IdentificadorTipoRisco(TTipoRisco t);
// The caption of the type's button: "Físico" .. "Ausente".
QString NomeTipoRisco(TTipoRisco t);
// The type of an identifier; false when it is none.
bool TipoRiscoDeIdentificador(const QString& id, TTipoRisco& tipo);

class TAnaliseRiscoGHEAgenteRisco {
public:
    double LT() const { return FLT; }
    void SetLT(double v) { FLT = v; }
    QString Propagacao() const { return FPropagacao; }
    void SetPropagacao(const QString& v) { FPropagacao = v; }
    QString TVE() const { return FTVE; }
    void SetTVE(const QString& v) { FTVE = v; }
    int AposentadoraEsp() const { return FAposentadoraEsp; }
    void SetAposentadoraEsp(int v) { FAposentadoraEsp = v; }
    int TipoExposicao() const { return FTipoExposicao; }
    void SetTipoExposicao(int v) { FTipoExposicao = v; }
    QString AgenteRiscoDesc() const { return FAgenteRiscoDesc; }
    void SetAgenteRiscoDesc(const QString& v) { FAgenteRiscoDesc = v; }
    QString TecMedicao() const { return FTecMedicao; }
    void SetTecMedicao(const QString& v) { FTecMedicao = v; }
    QString Detalhes() const { return FDetalhes; }
    void SetDetalhes(const QString& v) { FDetalhes = v; }
    double Encontrado() const { return FEncontrado; }
    void SetEncontrado(double v) { FEncontrado = v; }
    int AgenteRisco() const { return FAgenteRisco; }
    void SetAgenteRisco(int v) { FAgenteRisco = v; }
    QString UnidadeDesc() const { return FUnidadeDesc; }
    void SetUnidadeDesc(const QString& v) { FUnidadeDesc = v; }
    int TipoAvaliacao() const { return FTipoAvaliacao; }
    void SetTipoAvaliacao(int v) { FTipoAvaliacao = v; }
    int Unidade() const { return FUnidade; }
    void SetUnidade(int v) { FUnidade = v; }
    QString FreqExposicao() const { return FFreqExposicao; }
    void SetFreqExposicao(const QString& v) { FFreqExposicao = v; }
    TTipoRisco TipoRisco() const { return FTipoRisco; }
    void SetTipoRisco(TTipoRisco v) { FTipoRisco = v; }
    int TempoExposicao() const { return FTempoExposicao; }
    void SetTempoExposicao(int v) { FTempoExposicao = v; }
    int Periculosidade() const { return FPericulosidade; }
    void SetPericulosidade(int v) { FPericulosidade = v; }
    int Insalubridade() const { return FInsalubridade; }
    void SetInsalubridade(int v) { FInsalubridade = v; }
    QString TLT() const { return FTLT; }
    void SetTLT(const QString& v) { FTLT = v; }
    int GHECODIGO() const { return FGHECODIGO; }
    void SetGHECODIGO(int v) { FGHECODIGO = v; }
    QString FonteGeradora() const { return FFonteGeradora; }
    void SetFonteGeradora(const QString& v) { FFonteGeradora = v; }
    QString TempoExpTipo() const { return FTempoExpTipo; }
    void SetTempoExpTipo(const QString& v) { FTempoExpTipo = v; }
    QString ESocial() const { return FESocial; }
    void SetESocial(const QString& v) { FESocial = v; }
    int TipoRiscoCodigo() const { return FTipoRiscoCodigo; }
    void SetTipoRiscoCodigo(int v) { FTipoRiscoCodigo = v; }
    QString Assina() const { return FAssina; }
    void SetAssina(const QString& v) { FAssina = v; }
    int CLICODIGO() const { return FCLICODIGO; }
    void SetCLICODIGO(int v) { FCLICODIGO = v; }
    QString FonteGeradoraAnt() const { return FFonteGeradoraAnt; }
    void SetFonteGeradoraAnt(const QString& v) { FFonteGeradoraAnt = v; }
    int AgenteRiscoAnt() const { return FAgenteRiscoAnt; }
    void SetAgenteRiscoAnt(int v) { FAgenteRiscoAnt = v; }
    int UltrapassaLimTomBiologico() const { return FUltrapassaLimTomBiologico; }
    void SetUltrapassaLimTomBiologico(int v) { FUltrapassaLimTomBiologico = v; }

    // The 29 keys in the order of the record's fields.
    static const QStringList& ChavesJson();
    // The JSON object of the record.
    QJsonObject ParaJson() const;
    // The same as compact text with the members in the record's order.
    QByteArray ParaTextoJson() const;
    // A record read from an object with exactly the 29 members, each of its kind
    // (numbers for numbers, integral numbers for integers, texts for texts, the
    // type's identifier); raises qv::sys::Error naming the first fault.
    static TAnaliseRiscoGHEAgenteRisco DeJson(const QJsonObject& o);

private:
    double FLT = 0;
    QString FPropagacao;
    QString FTVE;
    int FAposentadoraEsp = 0;
    int FTipoExposicao = 0;
    QString FAgenteRiscoDesc;
    QString FTecMedicao;
    QString FDetalhes;
    double FEncontrado = 0;
    int FAgenteRisco = 0;
    QString FUnidadeDesc;
    int FTipoAvaliacao = 0;
    int FUnidade = 0;
    QString FFreqExposicao;
    TTipoRisco FTipoRisco = TTipoRisco::trFisico;
    int FTempoExposicao = 0;
    int FPericulosidade = 0;
    int FInsalubridade = 0;
    QString FTLT;
    int FGHECODIGO = 0;
    QString FFonteGeradora;
    QString FTempoExpTipo;
    QString FESocial;
    int FTipoRiscoCodigo = 0;
    QString FAssina;
    int FCLICODIGO = 0;
    QString FFonteGeradoraAnt;
    int FAgenteRiscoAnt = 0;
    int FUltrapassaLimTomBiologico = 0;
};

/*
 * Works out the folders, the INI form and the service addresses of the eSocial component. Folder
 * getters fall back to the application's folder when a setting is empty and return a trailing
 * delimiter, so callers can append a file name directly. The INI form carries only part of the
 * settings: environment, time-out and the save and schema folders are not written. Service
 * addresses come from a separate table file, looked up by environment and service.
 */
#include "esocial/componente/configuracoes.h"

#include "esocial/componente/acbresocial.h"
#include "platform/sys/environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>

namespace qv::esocial {

namespace {

QString comBarraFinalConf(const QString& pasta)
{
    if (pasta.isEmpty() || pasta.endsWith(QLatin1Char('/')) || pasta.endsWith(QLatin1Char('\\')))
        return pasta;
    return pasta + QLatin1Char('/');
}

QString pastaDoAplicativoConf(const QString& nome)
{
    // applicationDirPath needs a QCoreApplication object; without one the current folder is the
    // base.
    const QString base = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return comBarraFinalConf(QDir(base).filePath(nome));
}

QString digitosConf(const QString& texto)
{
    QString d;
    // isDigit also accepts digits of other scripts, hence the limit of 128. "12.345.678/0001-95"
    // gives "12345678000195".
    for (QChar c : texto)
        if (c.isDigit() && c.unicode() < 128)
            d += c;
    return d;
}

} // namespace

QString TArquivosConfeSocial::GetPathSalvar() const
{
    return PathSalvar.isEmpty() ? pastaDoAplicativoConf(QStringLiteral("Docs")) : comBarraFinalConf(PathSalvar);
}

QString TArquivosConfeSocial::GetPathSchemas() const
{
    return PathSchemas.isEmpty() ? pastaDoAplicativoConf(QStringLiteral("Schemas")) : comBarraFinalConf(PathSchemas);
}

QString TArquivosConfeSocial::GetPatheSocial(const QString& CNPJ, const QDate& data) const
{
    QString pasta = PatheSocial.isEmpty() ? GetPathSalvar() : comBarraFinalConf(PatheSocial);
    const QString numero = digitosConf(CNPJ);
    // The CNPJ folder comes before the month folder: with both options on, a base "ev/" and a date
    // in March 2026 give "ev/12345678000195/202603/". A CNPJ without digits or an invalid date
    // just leaves its level out.
    if (SepararPorCNPJ && !numero.isEmpty())
        pasta += numero + QLatin1Char('/');
    if (SepararPorMes && data.isValid())
        pasta += data.toString(QStringLiteral("yyyyMM")) + QLatin1Char('/');
    return pasta;
}

QString TWebServicesConfeSocial::TabelaServicos() const
{
    return ArquivoServicos.isEmpty() ? qv::sys::environmentVariable(QString::fromLatin1(kAjusteServicosESocial))
                                     : ArquivoServicos;
}

void TConfiguracoeseSocial::GravarIni(const QString& arquivo) const
{
    QSettings ini(arquivo, QSettings::IniFormat);
    ini.beginGroup(QString::fromLatin1(SecaoIni));
    ini.setValue(QStringLiteral("VersaoDF"), int(Geral.VersaoDF));
    ini.setValue(QStringLiteral("IdTransmissor"), Geral.IdTransmissor);
    ini.setValue(QStringLiteral("IdEmpregador"), Geral.IdEmpregador);
    ini.setValue(QStringLiteral("TipoEmpregador"), int(Geral.TipoEmpregador));
    ini.setValue(QStringLiteral("EmissaoPatheSocial"), Arquivos.EmissaoPatheSocial);
    ini.setValue(QStringLiteral("PatheSocial"), Arquivos.PatheSocial);
    ini.endGroup();
    // setValue does not report a failed write; sync forces the file out so that the status tested
    // next is the real outcome.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw EACBreSocialException(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
}

void TConfiguracoeseSocial::LerIni(const QString& arquivo)
{
    QSettings ini(arquivo, QSettings::IniFormat);
    ini.beginGroup(QString::fromLatin1(SecaoIni));
    // Gives the current value when the key is missing, is not a number or lies outside 0 to
    // quantos - 1, so a damaged file cannot put a value outside the enum into the settings.
    const auto ordinal = [&ini](const char* chave, int atual, int quantos) {
        bool ok = false;
        const int v = ini.value(QLatin1String(chave), atual).toInt(&ok);
        return ok && v >= 0 && v < quantos ? v : atual;
    };
    Geral.VersaoDF = TVersaoeSocial(ordinal("VersaoDF", Geral.VersaoDF, int(QuantosMembros<TVersaoeSocial>())));
    Geral.IdTransmissor = ini.value(QStringLiteral("IdTransmissor"), Geral.IdTransmissor).toString();
    Geral.IdEmpregador = ini.value(QStringLiteral("IdEmpregador"), Geral.IdEmpregador).toString();
    // The last member plus one is the number of employer types, the limit that ordinal excludes.
    Geral.TipoEmpregador
        = TEmpregador(ordinal("TipoEmpregador", Geral.TipoEmpregador, teOrgaoPublicoAutonomoFederal + 1));
    Arquivos.EmissaoPatheSocial = ini.value(QStringLiteral("EmissaoPatheSocial"), Arquivos.EmissaoPatheSocial).toBool();
    Arquivos.PatheSocial = ini.value(QStringLiteral("PatheSocial"), Arquivos.PatheSocial).toString();
    ini.endGroup();
}

QString CaminhoServicoESocial(TLayOut servico)
{
    switch (servico) {
    case LayEnvioLoteEventos:
        return QStringLiteral("/servicos/empregador/enviarloteeventos/WsEnviarLoteEventos.svc");
    case LayConsultaLoteEventos:
        return QStringLiteral("/servicos/empregador/consultarloteeventos/WsConsultarLoteEventos.svc");
    case LayConsultaIdentEventos:
        return QStringLiteral("/servicos/empregador/dwlcirurgico/WsConsultarIdentificadoresEventos.svc");
    case LayDownloadEventos:
        return QStringLiteral("/servicos/empregador/dwlcirurgico/WsSolicitarDownloadEventos.svc");
    }
    return {};
}

QString LeEnderecoServicoESocial(const QString& arquivo, TpcnTipoAmbiente ambiente, TLayOut servico)
{
    // Tested first because QSettings treats a missing file as an empty one and reports no error.
    if (arquivo.isEmpty() || !QFileInfo(arquivo).isFile())
        return {};
    QSettings ini(arquivo, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return {};
    // Every environment other than taHomologacao reads the production section.
    const QString secao = ambiente == taHomologacao ? QStringLiteral("eSocial_H") : QStringLiteral("eSocial_P");
    const QString valor = ini.value(secao + QLatin1Char('/') + CodigoDe(servico)).toString().trimmed();
    if (valor.isEmpty())
        return {};
    // An empty value means the service is not configured and gives an empty address, but a value
    // that is present and malformed, not https or without a host raises an error.
    QUrl url(valor, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
        || url.host().isEmpty())
        throw EACBreSocialException(QStringLiteral("Endereço do serviço %1 inválido na tabela de serviços %2: "
                                                   "\"%3\" (use um endereço https).")
                                        .arg(CodigoDe(servico), arquivo, valor));
    // A lone "/" counts as no path. An address with a path of its own is kept as written.
    if (url.path().isEmpty() || url.path() == QLatin1String("/"))
        url.setPath(CaminhoServicoESocial(servico));
    return url.toString();
}

} // namespace qv::esocial

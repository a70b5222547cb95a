// be_up-release: the maker's tool for publishing an update.
//   be_up-release genkey SECRET-FILE PUBLIC-FILE   a new key pair (the secret file stays private)
//   be_up-release pack FOLDER OUT.cab              the folder's files as a cabinet archive
//   be_up-release sign SECRET-FILE FILE            writes FILE.sig, the detached signature

#include "app/be_up/updater.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments().mid(1);
    QTextStream err(stderr);
    if (a.size() == 3 && a.at(0) == QLatin1String("genkey")) {
        const beup::KeyPair k = beup::GenerateKeyPair();
        if (k.publicKey.size() != 32 ||
            !beup::WriteKeyFile(a.at(1), k.secretKey.toHex() + ' ' + k.publicKey.toHex()) ||
            !beup::WriteKeyFile(a.at(2), k.publicKey.toHex())) {
            err << "cannot make the key files\n";
            return 1;
        }
        return 0;
    }
    if (a.size() == 3 && a.at(0) == QLatin1String("pack")) {
        QString error;
        if (!beup::PackCabinet(a.at(1), a.at(2), &error)) {
            err << error << '\n';
            return 1;
        }
        return 0;
    }
    if (a.size() == 3 && a.at(0) == QLatin1String("sign")) {
        beup::KeyPair k;
        QFile in(a.at(2)), out(a.at(2) + QStringLiteral(".sig"));
        if (!beup::ReadKeyPairFile(a.at(1), &k) || !in.open(QIODevice::ReadOnly)) {
            err << "cannot read the key or the file\n";
            return 1;
        }
        const QByteArray sig = beup::Sign(in.readAll(), k);
        if (sig.size() != 64 || !out.open(QIODevice::WriteOnly) || out.write(sig) != 64) {
            err << "cannot sign\n";
            return 1;
        }
        return 0;
    }
    err << "usage: be_up-release genkey SECRET PUBLIC | pack FOLDER OUT.cab | sign SECRET FILE\n";
    return 2;
}

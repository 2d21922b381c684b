#!/usr/bin/env python3
"""Writes the sample server folder examples/server/ (Modems.ini and OrvekS.ini).

    scripts/make-example.py [OUTDIR]    (default: examples/server next to this script's folder)

The server keeps both files in Windows-1251 with CRLF line ends, so the sample is
written as those bytes, not as this script's UTF-8 text. The sample shows what a
real folder holds: modems bound to channels, a modem that no channel names (the
tool does not list it, and a save keeps it), a free channel, and server
sections and comments that the tool must leave alone.
"""
import os
import sys

MODEMS = """\
[Модем кассы]
Port=1
Baud=115200
ConnectTime=60
LockDTE=1
CheckDCD=1
HwFlowCtrl=0
CmdInit=AT&F^M
CmdLeasedLine=AT&L1^M
CmdNoDialTone=ATX1^M
CmdCheckDialTone=^M
CmdDialPrefix=ATDP
CmdDialSufix=ATA^M
CmdAnswer=ATDP1^M
CmdHangUp=ATH^M

[Модем склада]
Port=2
Baud=57600
ConnectTime=90
LockDTE=1
CheckDCD=0
HwFlowCtrl=1
CmdInit=AT&FE0V1S0=0^M
CmdLeasedLine=AT&L1^M
CmdNoDialTone=ATX3^M
CmdCheckDialTone=^M
CmdDialPrefix=ATDT
CmdDialSufix=ATA^M
CmdAnswer=ATDT1^M
CmdHangUp=ATH0^M

[Линия филиала]
Port=3
Baud=19200
ConnectTime=30
LockDTE=0
CheckDCD=1
HwFlowCtrl=0
CmdInit=AT&F&C1&D2^M
CmdLeasedLine=AT&L1^M
CmdNoDialTone=ATX1^M
CmdCheckDialTone=^M
CmdDialPrefix=ATDP
CmdDialSufix=ATA^M
CmdAnswer=ATDP1^M
CmdHangUp=ATH^M

[Резервный модем]
Port=4
Baud=9600
CmdInit=ATZ^M
"""

CHANNELS = """\
; Настройки сервера Orvek Win.
; Разделы Channels\\ComN связывают последовательный порт с модемом из Modems.ini.

[Server]
Name=Центральный узел
ListenPort=7100
MaxSessions=8

[Log]
; Журнал хранится 30 дней.
Folder=Log
KeepDays=30
Level=2

[Channels\\Com1]
Modem=Модем кассы
Mode=Server
Line=Dialup
RingCount=2
CheckLineTime=0
Enabled=1

[Channels\\Com2]
Modem=Модем склада
Mode=Dual
Line=Dialup
RingCount=1
CheckLineTime=30
Enabled=1

[Channels\\Com3]
Modem=Линия филиала
Mode=Client
Line=Leased
RingCount=0
CheckLineTime=0
Enabled=1

; Свободный канал: модем пока не назначен.
[Channels\\Com4]
Modem=
Enabled=0

[Users]
Operator=Дежурный оператор
"""


def write(folder, name, text):
    data = text.replace("\n", "\r\n").encode("cp1251")
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    print("wrote", path, len(data), "bytes")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.normpath(os.path.join(here, "..", "examples", "server"))
    os.makedirs(out, exist_ok=True)
    write(out, "Modems.ini", MODEMS)
    write(out, "OrvekS.ini", CHANNELS)


if __name__ == "__main__":
    main()

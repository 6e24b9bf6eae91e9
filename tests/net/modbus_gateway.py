#!/usr/bin/python3
"""A Modbus gateway for the network tests, built on pymodbus: a Modbus TCP server, or with
the RTU framer a serial device server in raw TCP mode ("RTU over TCP"), holding one
instrument's holding registers at one unit id. At every other unit id it answers as a
gateway whose serial line stays silent there: exception 0B (gateway target device failed
to respond).

Prints "LISTENING <port>" once it accepts connections and "WRITE <register> <value>" for
every register written, each line flushed at once. Listens on 127.0.0.1 only.
"""

import argparse
import asyncio
import sys

from pymodbus.datastore import (ModbusSequentialDataBlock, ModbusServerContext,
                                ModbusSlaveContext)
from pymodbus.exceptions import NoSuchSlaveException
from pymodbus.server import StartAsyncTcpServer
from pymodbus.transaction import ModbusRtuFramer, ModbusSocketFramer

# The instrument's registers 0..69: the written ones (5..8 settings, 10 the command
# register, 11..16 the correction values) and the polled block 20..69 as an instrument at
# rest reports it.
REGISTERS = [0] * 70
REGISTERS[5:9] = [20000, 0, 3, 17]          # DS_H, DS_L, BAUD code, ADD
REGISTERS[11:17] = [1000, 999, 2000, 1998, 3000, 2997]
REGISTERS[20:22] = [0, 12345]               # display value 1234.5, in tenths
REGISTERS[22:24] = [0x0030, 0x4D54]         # AD_TOTO 3165524
REGISTERS[24:26] = [0, 3341]                # AD_GAIN
REGISTERS[26:28] = [0, 118]                 # AD_OFFT
REGISTERS[28] = 3                           # BAUD code shown
REGISTERS[29] = 17                          # ADD shown
REGISTERS[30] = 20000                       # DS_H shown
REGISTERS[32] = 0                           # DS_L shown
REGISTERS[34] = 50                          # frequ
REGISTERS[35] = 396                         # mode: range 1, bits 7, 3 and 2
REGISTERS[36:42] = [1000, 999, 2000, 1998, 3000, 2997]
REGISTERS[42:44] = [0, 2]                   # linear correction 0.2


class InstrumentBlock(ModbusSequentialDataBlock):
    """The registers, refusing writes to one register as an instrument refuses a value."""

    def __init__(self, refused):
        super().__init__(0, list(REGISTERS))
        self.refused = refused

    def validate(self, address, count=1):
        if count == 1 and address == self.refused and self.writing:
            return False
        return super().validate(address, count)

    def setValues(self, address, values):
        super().setValues(address, values)
        for offset, value in enumerate(values):
            print(f"WRITE {address + offset} {value}", flush=True)


class WriteAwareContext(ModbusSlaveContext):
    """Tells the block whether a validation is for a write (function 6 or 16)."""

    def validate(self, fc_as_hex, address, count=1):
        self.store["h"].writing = fc_as_hex in (6, 16)
        return super().validate(fc_as_hex, address, count)


class AbsentUnit(ModbusSlaveContext):
    """No instrument behind this unit id: pymodbus answers exception 0B for it."""

    def validate(self, fc_as_hex, address, count=1):
        raise NoSuchSlaveException("nothing answers at this unit id")


async def serve(options):
    block = InstrumentBlock(options.refuse_register)
    block.writing = False
    unit = WriteAwareContext(hr=block, zero_mode=True)
    units = {number: AbsentUnit() for number in range(256)}
    units[options.unit] = unit
    context = ModbusServerContext(slaves=units, single=False)
    framer = ModbusRtuFramer if options.framer == "rtu" else ModbusSocketFramer
    server = await StartAsyncTcpServer(context=context, address=("127.0.0.1", options.port),
                                       framer=framer, allow_reuse_address=True,
                                       defer_start=True)
    task = asyncio.create_task(server.serve_forever())
    await server.serving
    port = server.server.sockets[0].getsockname()[1]
    print(f"LISTENING {port}", flush=True)
    await task


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--framer", choices=["tcp", "rtu"], default="tcp")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--unit", type=int, default=17)
    parser.add_argument("--refuse-register", type=int, default=-1)
    options = parser.parse_args()
    try:
        asyncio.run(serve(options))
    except KeyboardInterrupt:
        sys.exit(0)


if __name__ == "__main__":
    main()

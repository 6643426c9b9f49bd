#!/usr/bin/python3
"""A MODBUS RTU server built on Debian's pymodbus, standing in for the controller's standard registers.

Serves input registers 16 to 19 (the model code in their low bytes) and holding register 0 (the FIX
register: a write of 1 starts the store, which reads back 0 once it is done) on a serial device.
Prints "ready" once the device is open; runs until it is terminated.
"""
import argparse
import asyncio
import sys

from pymodbus.datastore import ModbusServerContext, ModbusSequentialDataBlock, ModbusSlaveContext
from pymodbus.framer.rtu_framer import ModbusRtuFramer
from pymodbus.server.async_io import ModbusSerialServer


class Controller(ModbusSlaveContext):
    """Holding register 0 drops back to 0 at the done_after-th poll (function 3) after a write; never
    when done_after is 0. The echo of the write itself is no poll."""

    def __init__(self, model, done_after):
        super().__init__(
            ir=ModbusSequentialDataBlock(16, model),
            hr=ModbusSequentialDataBlock(0, [0] * 4),
            zero_mode=True,
        )
        self.done_after = done_after
        self.polls = 0

    def setValues(self, fc_as_hex, address, values):  # noqa: N802 (pymodbus names)
        super().setValues(fc_as_hex, address, values)
        if fc_as_hex == 6 and address == 0:
            self.polls = 0

    def getValues(self, fc_as_hex, address, count=1):  # noqa: N802
        if fc_as_hex == 3 and address == 0 and super().getValues(3, 0)[0] != 0:
            self.polls += 1
            if self.done_after and self.polls >= self.done_after:
                super().setValues(6, 0, [0])
        return super().getValues(fc_as_hex, address, count)


async def serve(args):
    model = [ord(c) for c in args.model.ljust(4)[:4]]
    slave = Controller(model, args.fix_done_after)
    server = ModbusSerialServer(
        ModbusServerContext(slaves=slave, single=True),
        ModbusRtuFramer,
        port=args.device,
        baudrate=args.baud,
        parity="N",
        bytesize=8,
        stopbits=1,
    )
    await server.start()
    if server.transport is None:
        print("cannot open " + args.device, file=sys.stderr, flush=True)
        sys.exit(1)
    print("ready", flush=True)
    await server.serve_forever()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("device")
    parser.add_argument("--baud", type=int, default=9600)
    parser.add_argument("--model", default="M512")
    parser.add_argument("--fix-done-after", type=int, default=1, help="reads of register 0 until done; 0 never")
    asyncio.run(serve(parser.parse_args()))


if __name__ == "__main__":
    main()

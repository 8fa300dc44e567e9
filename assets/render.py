#!/usr/bin/env python3
"""Renders qz.svg into qz.ico: six RGBA PNG images (16 to 256 px) behind an
ICO header and directory. Needs ImageMagick's `convert`; run it from any
folder after changing the drawing, and commit the result."""
import os
import struct
import subprocess

here = os.path.dirname(os.path.abspath(__file__))
sizes = [16, 32, 48, 64, 128, 256]


def png(size):
    return subprocess.run(
        ['convert', '-background', 'none', '-density', '384',
         os.path.join(here, 'qz.svg'), '-resize', f'{size}x{size}',
         '-strip', '-define', 'png:exclude-chunks=date,time',
         '-define', 'png:bit-depth=8', '-define', 'png:color-type=6', 'PNG32:-'],
        check=True, capture_output=True).stdout


def main():
    images = [png(s) for s in sizes]
    head = struct.pack('<HHH', 0, 1, len(images))
    offset = len(head) + 16 * len(images)
    directory = b''
    for size, data in zip(sizes, images):
        side = 0 if size == 256 else size
        directory += struct.pack('<BBBBHHII', side, side, 0, 0, 0, 32, len(data), offset)
        offset += len(data)
    with open(os.path.join(here, 'qz.ico'), 'wb') as f:
        f.write(head + directory + b''.join(images))


if __name__ == '__main__':
    main()

; JUG0A13.COM - the bootstrap receiver that remote install types into the
; other computer. It receives CRV.EXE over the COM port in checksummed blocks,
; writes JUG0A13L.BAT to hand the console back and start it, and ends.
;
; The image travels as console text through "COPY COMn JUG0A13.COM", so no
; byte of it may be 0x1A (end of text) or 0x0D (carriage return). Immediates,
; displacements and jump distances are chosen with that in mind (a few NOPs
; move code off a forbidden distance); the build rejects an image that has
; either byte anywhere. Working fields are sent as zero.
;
; Registers: routines keep BX, SI, DI and BP unless they say otherwise.

        bits 16
        cpu 8086
        org 0x100

IMAGE_END       equ 0x7C2               ; one past the last byte of the image
PATH_SCRATCH    equ IMAGE_END           ; PATH entry + name, below the buffer
PATH_ROOM       equ 80                  ; longest directory text we try
RECEIVE_BUFFER  equ IMAGE_END + 100     ; 0x826
BLOCK_SIZE      equ 32768
CONSOLE_SPEED   equ 1                   ; 2400 baud
SPEED_57600     equ 6
SPEED_115200    equ 7
LOWEST_FAILED   equ 2                   ; 4800: the trial gives up there

ACK             equ 0x06
NAK             equ 0xFF
CR_STAND_IN     equ 0x0C                ; how CR is stored in the batch text

; UART register offsets from the base address.
UART_DATA       equ 0
UART_IER        equ 1
UART_LCR        equ 3
UART_MCR        equ 4
UART_LSR        equ 5
LSR_DATA_READY  equ 0x01
LSR_THR_EMPTY   equ 0x20
LSR_TX_IDLE     equ 0x40
MCR_DTR_RTS_OUT2 equ 0x0B

TIMER_VECTOR    equ 8 * 4               ; INT 08h in the vector table

; ---------------------------------------------------------------------------
; Fixed header (memory offsets 0x100-0x174).
; ---------------------------------------------------------------------------
header:
        jmp short start                 ; EB 73
        nop
        nop
saved_timer     dw 0, 0                 ; 0x104 previous INT 08h (offset, segment)
block_left      dw 0                    ; 0x108 bytes still to receive in the block
chunk_sum       dw 0                    ; 0x10A running checksum of the chunk
chunk_size      dw 2000                 ; 0x10C patched by the installer
data_written    db 0                    ; 0x10E 0xFF once file data is on disk
self_name       db "JUG0A13.COM", 0     ; 0x10F
batch_name      db "JUG0A13L.BAT", 0    ; 0x11B
size_high       dw 0                    ; 0x128
size_low        dw 0                    ; 0x12A
size_text       times 7 db 0            ; 0x12C decimal digits, patched
file_handle     dw 0                    ; 0x133
wanted_speed    db SPEED_115200         ; 0x135 patched by the installer
buffer_offset   dw 0                    ; 0x136
more_blocks     db 0                    ; 0x138
timing_constant dw 0                    ; 0x139
console_speed   db CONSOLE_SPEED        ; 0x13B
batch_text      db "ECHO OFF", CR_STAND_IN, 10, "CTTY CON", CR_STAND_IN, 10, "CRV.EXE", 0
                times 0x13C + 44 - ($ - $$ + 0x100) db 0
program_name    db "CRV.EXE", 0         ; 0x168
                times 0x168 + 13 - ($ - $$ + 0x100) db 0

%if ($ - $$) != 0x75
%error "header must end at 0x175"
%endif

; ---------------------------------------------------------------------------
; The bootstrap (0x175).
; ---------------------------------------------------------------------------
start:
        cld
        mov word [buffer_offset], RECEIVE_BUFFER
        call install_tick_handler
        call boot_calibrate
        mov bl, [com_index]
        call boot_select_port
        mov dx, self_name               ; it was loaded; the file goes now
        mov ah, 0x41
        int 0x21
        call parse_size

        mov al, 'O'                     ; running
        call boot_send_byte
        mov bl, 'D'
        mov ax, 180
        call wait_for_byte
        jc finish

        call enough_room
        jnc .room_ok
        call find_program
        jnc .room_ok
        mov al, '!'
        call boot_send_byte
        jmp finish
        nop                             ; keeps the jumps above off 0x1A
.room_ok:
        mov al, '$'
        call boot_send_byte
        mov bl, 'B'
        mov ax, 90
        call wait_for_byte
        jc finish

        ; Speed check: a UART that cannot take divisor 1 drops to 57600.
        mov al, [wanted_speed]
        call boot_set_speed
        mov bl, '>'
        cmp byte [wanted_speed], SPEED_115200
        jne .announce
        call test_transmitter
        jnc .announce
        mov byte [wanted_speed], SPEED_57600
        mov bl, '<'
.announce:
        mov ax, 1
        call wait_ticks
        mov al, CONSOLE_SPEED
        call boot_set_speed
        mov al, bl
        call boot_send_byte

.trial:                                 ; from the wanted speed down to 9600
        mov ax, 1
        call wait_ticks
        mov al, [wanted_speed]
        call boot_set_speed
        mov bl, 'Y'
        mov ax, 10
        call wait_for_byte
        jnc .agreed
        cmp byte [wanted_speed], LOWEST_FAILED + 1
        jbe finish                      ; 9600 failed too
        dec byte [wanted_speed]
        jmp .trial
        nop                             ; keeps "jnc .agreed" off 0x0D
.agreed:
        mov al, 'U'
        call boot_send_byte
        mov ax, 1
        call wait_ticks

        mov al, [console_speed]
        call boot_set_speed
        mov bl, 'S'
        mov ax, 90
        call wait_for_byte
        jc finish

        call find_program
        jc .receive
        mov al, '+'                     ; already there: only the batch file
        call boot_send_byte
        jmp write_batch
.receive:
        mov al, '-'
        call boot_send_byte
        call receive_program
        jc error_exit

write_batch:
        call write_batch_file
        jc error_exit
        mov al, 'D'
        call boot_send_byte
        ; fall through

finish:
        call wait_line_idle             ; let the last reply leave the UART
        call remove_tick_handler
        mov ax, 0x4C00
        int 0x21

error_exit:
        mov al, [console_speed]
        call boot_set_speed
        call discard_program
        jmp finish

; ---------------------------------------------------------------------------
; Receiving CRV.EXE (steps 10 and 11). CF set on failure.
; ---------------------------------------------------------------------------
receive_program:
        mov dx, program_name
        xor cx, cx
        mov ah, 0x3C
        int 0x21
        jc .done
        mov [file_handle], ax
        mov byte [program_created], 0xFF
        mov byte [program_open], 0xFF
        mov al, [wanted_speed]
        call boot_set_speed

        mov bx, 1                       ; "J" until the installer says "U"
        mov ax, 360
        call set_countdown
.ready:
        call countdown_expired
        jz .fail
        mov al, 'J'
        call boot_send_byte
        call boot_receive_byte
        jc .ready
        cmp al, 'U'
        jne .ready

        mov ax, [size_low]
        mov [remain_low], ax
        mov ax, [size_high]
        mov [remain_high], ax
.next_block:
        call next_block_length          ; CX = bytes of this block
        jcxz .all_received
        mov bx, 1
        mov ax, 270
        call set_countdown
.attempt:
        call countdown_expired
        jz .fail
        mov [block_left], cx
        call receive_block
        jc .attempt

        mov bx, [file_handle]
        mov dx, [buffer_offset]
        mov ah, 0x40
        int 0x21
        jc .fail
        cmp ax, cx
        jne .fail                       ; short write: the disk is full
        mov byte [data_written], 0xFF
        sub [remain_low], cx
        sbb word [remain_high], 0
        jmp .next_block

.all_received:
        mov al, [console_speed]
        call boot_set_speed
        call close_program
        jc .fail
        clc
.done:
        ret
.fail:
        stc
        ret

; CX = min(BLOCK_SIZE, remaining); sets the "more blocks" flag.
next_block_length:
        mov cx, BLOCK_SIZE
        mov byte [more_blocks], 0
        cmp word [remain_high], 0
        jne .more
        cmp [remain_low], cx
        ja .more
        mov cx, [remain_low]
        ret
.more:
        mov byte [more_blocks], 0xFF
        ret

close_program:
        cmp byte [program_open], 0
        je .closed
        mov byte [program_open], 0      ; one attempt only, even if it fails
        mov bx, [file_handle]
        mov ah, 0x3E
        int 0x21
        ret
.closed:
        clc
        ret

; Close and delete a program file that this run created.
discard_program:
        cmp byte [program_created], 0
        je .nothing
        call close_program
        mov dx, program_name
        mov ah, 0x41
        int 0x21
        mov byte [program_created], 0
.nothing:
        ret

; ---------------------------------------------------------------------------
; JUG0A13L.BAT (step 12). CF set on failure.
; ---------------------------------------------------------------------------
write_batch_file:
        mov si, batch_text              ; CR was stored as 0x0C; put it back
        xor cx, cx
.scan:
        mov al, [si]
        or al, al
        jz .scanned
        cmp al, CR_STAND_IN
        jne .keep
        inc al
        mov [si], al
.keep:
        inc si
        inc cx
        jmp .scan
.scanned:
        push cx
        mov dx, batch_name
        xor cx, cx
        mov ah, 0x3C
        int 0x21
        pop cx
        jc .done
        mov bx, ax
        mov dx, batch_text
        mov ah, 0x40
        int 0x21
        jc .close_failed
        cmp ax, cx
        jne .close_failed
        mov ah, 0x3E
        int 0x21
        ret
.close_failed:
        mov ah, 0x3E
        int 0x21
        stc
.done:
        ret

; ---------------------------------------------------------------------------
; Room and the search for an installed program file.
; ---------------------------------------------------------------------------

; CF clear when the current drive has at least the file size + 2000 free.
enough_room:
        mov ah, 0x36
        xor dl, dl
        int 0x21
        cmp ax, 0xFFFF
        je .short
        mul cx                          ; bytes per cluster, kept to 16 bits
        mul bx                          ; DX:AX free bytes
        mov bx, [size_low]
        mov cx, [size_high]
        add bx, 2000
        adc cx, 0
        cmp dx, cx
        jb .short
        ja .room
        cmp ax, bx
        jb .short
.room:
        clc
        ret
.short:
        stc
        ret

; CF clear when the program file is in the current directory or in a
; directory of PATH.
find_program:
        mov dx, program_name
        call find_first
        jnc .found
        call find_path_value            ; ES:SI = value of PATH
        jc .missing
.entry:
        mov di, PATH_SCRATCH
        xor cx, cx
.copy:
        mov al, [es:si]
        or al, al
        jz .entry_end
        inc si
        cmp al, ';'
        je .entry_end
        cmp cx, PATH_ROOM
        jae .copy                       ; too long to be a DOS path: skipped
        mov [di], al
        inc di
        inc cx
        jmp .copy
.entry_end:
        jcxz .next_entry
        cmp cx, PATH_ROOM
        jae .next_entry
        cmp byte [di - 1], '\'
        je .add_name
        mov byte [di], '\'
        inc di
.add_name:
        push si
        mov si, program_name
.name:
        lodsb
        mov [di], al
        inc di
        or al, al
        jnz .name
        pop si
        mov dx, PATH_SCRATCH
        call find_first
        jnc .found
.next_entry:
        cmp byte [es:si], 0
        jne .entry
.missing:
        push ds
        pop es
        stc
        ret
.found:
        push ds
        pop es
        clc
        ret

; DOS find first for the name at DS:DX, normal files.
find_first:
        xor cx, cx
        mov ah, 0x4E
        int 0x21
        ret

; ES:SI = the value of the first non-empty PATH= string in the environment;
; CF set when there is none.
find_path_value:
        mov es, [0x2C]
        xor si, si
.string:
        cmp byte [es:si], 0
        je .none                        ; the empty string ends the block
        mov di, path_key
        mov bx, si
.compare:
        mov al, [di]
        or al, al
        jz .key_matched
        cmp al, [es:bx]
        jne .skip
        inc di
        inc bx
        jmp .compare
.key_matched:
        cmp byte [es:bx], 0
        je .skip
        mov si, bx
        clc
        ret
.skip:
        cmp byte [es:si], 0
        je .skipped
        inc si
        jmp .skip
.skipped:
        inc si
        jmp .string
.none:
        push ds
        pop es
        stc
        ret

; size_high:size_low = the decimal digits of size_text.
parse_size:
        xor ax, ax
        mov [size_low], ax
        mov [size_high], ax
        mov si, size_text
        mov cx, 7
.digit:
        mov bl, [si]
        sub bl, '0'
        cmp bl, 9
        ja .done
        mov ax, [size_high]             ; size = size * 10 + digit
        mov dx, 10
        mul dx
        mov di, ax
        mov ax, [size_low]
        mov dx, 10
        mul dx
        add dx, di
        add al, bl
        adc ah, 0
        adc dx, 0
        mov [size_low], ax
        mov [size_high], dx
        inc si
        loop .digit
.done:
        ret

; ---------------------------------------------------------------------------
; Timer tick handler and countdowns.
; ---------------------------------------------------------------------------
tick_handler:
        pushf                           ; call the previous handler as INT would
        call far [cs:saved_timer]
        push si
        push cx
        mov si, countdowns
        mov cx, 3
.slot:
        cmp word [cs:si], 0
        je .next
        dec word [cs:si]
.next:
        inc si
        inc si
        loop .slot
        pop cx
        pop si
        iret

install_tick_handler:
        push es
        xor ax, ax
        mov es, ax
        cli
        mov ax, [es:TIMER_VECTOR]
        mov [saved_timer], ax
        mov ax, [es:TIMER_VECTOR + 2]
        mov [saved_timer + 2], ax
        mov word [es:TIMER_VECTOR], tick_handler
        mov [es:TIMER_VECTOR + 2], cs
        sti
        pop es
        ret

remove_tick_handler:
        push es
        xor ax, ax
        mov es, ax
        cli
        mov ax, [saved_timer]
        mov [es:TIMER_VECTOR], ax
        mov ax, [saved_timer + 2]
        mov [es:TIMER_VECTOR + 2], ax
        sti
        pop es
        ret

; Slot BX (0-2) = AX ticks.
set_countdown:
        push bx
        shl bx, 1
        mov [countdowns + bx], ax
        pop bx
        ret

; ZF set when slot BX has reached zero.
countdown_expired:
        push bx
        shl bx, 1
        cmp word [countdowns + bx], 0
        pop bx
        ret

; Wait AX ticks on slot 0.
wait_ticks:
        push bx
        xor bx, bx
        call set_countdown
.wait:
        call countdown_expired
        jnz .wait
        pop bx
        ret

; ---------------------------------------------------------------------------
; Calibration: the timing constant scales every per-byte time-out to the
; speed of this machine.
; ---------------------------------------------------------------------------
boot_calibrate:
        call centiseconds
        mov [calibration_start], ax
        mov dx, 0x61                    ; a harmless port: the loop reads like a poll
        mov bx, 10
.outer:
        mov cx, 27647
.inner:
        in al, dx
        test al, 0
        jnz .inner
        loop .inner
        dec bx
        jnz .outer
        call centiseconds
        cmp ax, [calibration_start]
        ja .elapsed
        add ax, 6000                    ; the minute turned over
.elapsed:
        sub ax, [calibration_start]
        mov cx, ax
        mov ax, 10000
        xor dx, dx
        div cx
        mov cl, 3
        cmp ax, 0x1FFF
        jbe .scale
        mov ax, 0x1FFF                  ; keep the constant within 16 bits
.scale:
        shl ax, cl
        mov [timing_constant], ax
        ret

; AX = centiseconds within the current minute.
centiseconds:
        mov ah, 0x2C
        int 0x21
        mov al, dh
        mov ah, 100
        mul ah
        xor dh, dh
        add ax, dx
        ret

; ---------------------------------------------------------------------------
; UART primitives.
; ---------------------------------------------------------------------------

; Port index BL: 0-3 from the table, 4 or more from the address text.
boot_select_port:
        push bx
        cmp bl, 4
        jae .address
        xor bh, bh
        shl bx, 1
        mov ax, [com_bases + bx]
        jmp .selected
.address:
        mov si, port_address_text
        mov cx, 4
        xor bx, bx
.hex:
        lodsb
        sub al, '0'
        cmp al, 9
        jbe .digit
        sub al, 'A' - '0' - 10
        cmp al, 10
        jb .skip                        ; not a hex digit: skipped, no shift
        cmp al, 15
        ja .skip
.digit:
        push cx
        mov cl, 4
        shl bx, cl
        pop cx
        or bl, al
.skip:
        loop .hex
        mov ax, bx
.selected:
        mov [port_base], ax
        mov dx, ax
        add dx, UART_MCR
        mov al, MCR_DTR_RTS_OUT2
        out dx, al
        pop bx
        ret

; Line speed index AL, 8 data bits, no parity, 1 stop bit.
boot_set_speed:
        push bx
        pushf
        cli
        mov bl, al
        xor bh, bh
        mov dx, [port_base]
        add dx, UART_LCR
        mov al, 0x80
        out dx, al
        mov dx, [port_base]
        mov al, [divisors + bx]
        out dx, al
        inc dx
        xor al, al
        out dx, al
        inc dx
        inc dx
        mov al, 0x03
        out dx, al
        popf
        pop bx
        ret

; Send AL once the transmitter holding register is free.
boot_send_byte:
        push dx
        push ax
        mov dx, [port_base]
        add dx, UART_LSR
.wait:
        in al, dx
        test al, LSR_THR_EMPTY
        jz .wait
        pop ax
        mov dx, [port_base]
        out dx, al
        pop dx
        ret

; AL = received byte, CF clear; CF set when nothing came within
; 4 x timing constant polls.
boot_receive_byte:
        push bx
        mov bx, 4
        call poll_byte
        pop bx
        ret

; BX rounds of timing-constant polls for a byte.
poll_byte:
        push cx
        push dx
        mov dx, [port_base]
        add dx, UART_LSR
.outer:
        mov cx, [timing_constant]
.inner:
        in al, dx
        test al, LSR_DATA_READY
        jnz .got
        loop .inner
        dec bx
        jnz .outer
        stc
        jmp .done
.got:
        mov dx, [port_base]
        in al, dx
        clc
.done:
        pop dx
        pop cx
        ret

; Discard received bytes until the line stays silent for 2 x timing constant
; polls.
boot_drain:
        push bx
.again:
        mov bx, 2
        call poll_byte
        jnc .again
        pop bx
        ret

; Wait up to AX ticks (slot 1) for byte BL, discarding others. CF on failure.
wait_for_byte:
        push bx
        mov bx, 1
        call set_countdown
        pop bx
.read:
        push bx
        mov bx, 1
        call countdown_expired
        pop bx
        jz .expired
        call boot_receive_byte
        jc .read
        cmp al, bl
        jne .read
        clc
        ret
.expired:
        stc
        ret

; Within AX ticks (slot 2), wait for a whole tick with nothing received.
; CF set when the line never fell quiet.
wait_quiet:
        push bx
        mov bx, 2
        call set_countdown
.tick:
        call countdown_expired
        jz .noisy
        mov ax, 1
        call wait_ticks
        mov dx, [port_base]
        add dx, UART_LSR
        in al, dx
        test al, LSR_DATA_READY
        jz .quiet
        mov dx, [port_base]
        in al, dx
        jmp .tick
.quiet:
        pop bx
        clc
        ret
.noisy:
        pop bx
        stc
        ret

; CF clear when the transmitter empties after a 0 byte (divisor works).
test_transmitter:
        mov dx, [port_base]
        xor al, al
        out dx, al
        add dx, UART_LSR
        mov cx, 32768
.poll:
        in al, dx
        test al, LSR_THR_EMPTY
        jnz .ok
        loop .poll
        stc
        ret
.ok:
        clc
        ret

; Until the last byte has left the shift register (bounded).
wait_line_idle:
        mov dx, [port_base]
        add dx, UART_LSR
        mov bx, 4
.outer:
        mov cx, [timing_constant]
.inner:
        in al, dx
        test al, LSR_TX_IDLE
        jnz .idle
        loop .inner
        dec bx
        jnz .outer
.idle:
        mov ax, 2                       ; and a moment for the line itself
        call wait_ticks
        ret

; ---------------------------------------------------------------------------
; Block transfer. The chunk size is the header field; a block is up to
; 32768 bytes, each chunk followed by its 16-bit sum, low byte first.
; ---------------------------------------------------------------------------

; Receive block_left bytes into the receive buffer, interrupts off.
; CF set when the attempt failed.
receive_block:
        push bx
        push cx
        push di
        nop                             ; keeps the calls below off 0x0D
        cli
        call boot_drain
        mov cx, 10
.hello:
        call boot_receive_byte
        jc .hello_next
        cmp al, 'E'
        je .greeted
.hello_next:
        loop .hello
        jmp .failed
.greeted:
        mov al, 'N'
        call boot_send_byte
        mov di, [buffer_offset]
.chunk:
        mov cx, [chunk_size]
        cmp cx, [block_left]
        jbe .sized
        mov cx, [block_left]
.sized:
        sub [block_left], cx
        mov word [chunk_sum], 0
.byte:
        call boot_receive_byte
        jc .failed
        mov [di], al
        inc di
        xor ah, ah
        add [chunk_sum], ax
        loop .byte
        call boot_receive_byte
        jc .failed
        mov bl, al
        call boot_receive_byte
        jc .failed
        mov bh, al
        cmp bx, [chunk_sum]
        jne .bad_sum
        mov al, ACK
        call boot_send_byte
        cmp word [block_left], 0
        jne .chunk
        sti
        clc
        jmp .done
.bad_sum:
        mov al, NAK
        call boot_send_byte
.failed:
        sti
        stc
.done:
        pop di
        pop cx
        pop bx
        ret

; Send CX bytes from DS:SI as one block (the installer's side). CF set when
; the attempt failed.
send_block:
        push bx
        push cx
        push si
        mov [block_left], cx
        call boot_drain
        mov cx, 10
.hello:
        mov al, 'E'
        call boot_send_byte
        call boot_receive_byte
        jc .hello_next
        cmp al, 'N'
        je .chunk
.hello_next:
        loop .hello
        jmp .failed
.chunk:
        mov cx, [chunk_size]
        cmp cx, [block_left]
        jbe .sized
        mov cx, [block_left]
.sized:
        sub [block_left], cx
        xor bx, bx
.byte:
        lodsb
        call boot_send_byte
        xor ah, ah
        add bx, ax
        loop .byte
        mov al, bl
        call boot_send_byte
        mov al, bh
        call boot_send_byte
        call boot_receive_byte
        jc .failed
        cmp al, ACK
        jne .failed
        cmp word [block_left], 0
        jne .chunk
        clc
        jmp .done
.failed:
        stc
.done:
        pop si
        pop cx
        pop bx
        ret

path_key        db "PATH=", 0

; ---------------------------------------------------------------------------
; Tables and working fields at fixed places near the end of the image.
; ---------------------------------------------------------------------------
TAIL            equ 0x790
%if ($ - $$ + 0x100) > TAIL
%error "code runs into the tables"
%endif
                times TAIL - ($ - $$ + 0x100) db 0x90

com_bases       dw 0x3F8, 0x2F8, 0x3E8, 0x2E8   ; 0x790
divisors        db 0x60, 0x30, 0x18, 0x0C, 6, 3, 2, 1   ; 0x798
port_base       dw 0                    ; 0x7A0
remain_low      dw 0                    ; 0x7A2
remain_high     dw 0                    ; 0x7A4
program_created db 0                    ; 0x7A6 this run created CRV.EXE
program_open    db 0                    ; 0x7A7 0xFF while its handle is open
                times 0x7B0 - ($ - $$ + 0x100) db 0
com_index       db 0                    ; 0x7B0 patched by the installer
port_address_text db "03F8"             ; 0x7B1 used for an index of 4 or more
countdowns      dw 0, 0, 0              ; 0x7B5 slots 0-2
calibration_start dw 0                  ; 0x7BB
                times IMAGE_END - ($ - $$ + 0x100) db 0

%if ($ - $$) != 1730
%error "the image must be 1730 bytes"
%endif
